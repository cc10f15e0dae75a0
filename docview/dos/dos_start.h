#pragma once
#include <stdint.h>

// What the start-up (start.S, dos_memory.cpp) learns of the PC for the door.

extern "C" {
// The program's code segment, and its data segment with that one's linear address: what a
// pointer of the compiled code is an offset from.
extern uint16_t codeSegment;
extern uint16_t dataSegment;
extern uint32_t dataBase;
// The program segment prefix, where DOS keeps the program's memory block.
extern uint16_t pspSegment;
// Called by start.S once the segments are set up; ends through DOS.
[[noreturn]] void dosMain();
}

namespace rt {

// Real-mode addresses end here: 0FFFFh:0FFFFh is the last.
constexpr uint32_t realMemoryEnd = 0x10FFF0;

// Takes the run-time's transfer buffer from DOS, and notes the largest block left for the
// heap; without room for the buffer, says so and ends with exit code 1.
void takeConventionalMemory();
// The DOS block of the transfer buffer, and the paragraphs DOS had left for the heap.
extern uint16_t transferBufferSegment;
extern uint16_t heapParagraphs;
// Writes a '$'-ended message through DOS, to standard output.
void sayThroughDos(const char* message);

// The bytes of code and constant data at the image's start, from the linker.
uint32_t codeBytesInImage();

// Busy-waits about `us` microseconds on the timer chip's counter.
void waitTimerClocks(uint64_t us);

}  // namespace rt
