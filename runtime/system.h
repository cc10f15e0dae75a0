#pragma once
#include <cstdint>

#include "cpu/registers.h"

namespace rt {

using cpu::Registers;

// What the run-time needs of the PC beneath it. On Linux one file (runtime/machine_door.cpp)
// reaches the virtual PC; on real DOS another (docview/dos/dos_door.cpp) puts instructions
// behind the same operations.

// Issues software interrupt `vector` with the registers in r; the answer comes back in r.
void intr(uint8_t vector, Registers& r);

// I/O ports.
uint8_t portIn(uint16_t port);
void portOut(uint16_t port, uint8_t value);

// The CPU's interrupt flag: CLI (false) and STI (true).
void setInterruptFlag(bool enabled);

// A load and a store of one byte at segment:offset, as the CPU makes them: whatever memory
// is there answers, the planes of a 16-colour mode and absent memory included.
uint8_t readFar(uint16_t segment, uint16_t offset);
void writeFar(uint16_t segment, uint16_t offset, uint8_t value);

// A real-mode address segment:offset as a pointer into the address space, for memory that
// holds plain bytes (RAM, ROM, text memory); the PC refuses one into absent memory or the
// planes' window, where stores through a pointer would go unseen.
uint8_t* realPtr(uint16_t segment, uint16_t offset);
// The reverse, for pointers into the address space; false for any other pointer.
bool realAddress(const void* p, uint16_t& segment, uint16_t& offset);

// A routine of the program that an interrupt vector can point at: it gets the interrupt's
// registers and leaves its answer in them.
using InterruptRoutine = void (*)(Registers&);
// The program has this many places for such routines.
constexpr uint8_t routinePlaces = 4;
// Puts a routine in place `place` (below routinePlaces) and gives the far address in the
// program's code where a vector can point at it (set through DOS 25h), as the linker places an
// interrupt handler on the real machine. The address of a place is always the same.
void placeRoutine(uint8_t place, InterruptRoutine routine, uint16_t& segment, uint16_t& offset);

// The segment of the program's DOS transfer buffer: 32 KiB at least, for the names and the
// file data that DOS reads and writes.
uint16_t transferSegment();

// The PC waits `us` microseconds (what a DOS program spends in a busy wait).
void waitMicroseconds(uint64_t us);
// The bytes the program's heap may use.
uint32_t memoryLimit();
// Memory for the heap: `bytes` of it, or nullptr when the PC has none to give; given back
// with releaseHeap and the same size.
uint8_t* reserveHeap(uint32_t bytes);
void releaseHeap(uint8_t* base, uint32_t bytes);

// How far `address` lies from the start of the program's code, for the run-time error
// report, which a map of the program can be read beside; false when it is not in the code.
bool codeDistance(const void* address, uint32_t& distance);
// Tells apart the PCs the run-time runs on within one process, a new number for each one, so
// that state kept for a PC is not taken for another's. Always the same on real DOS.
uint64_t pcIdentity();

// The segment DOS set SS to when it started the program: where an .EXE's header put its stack.
uint16_t startStackSegment();

// Ends the program with an exit code (DOS function 4Ch). Never returns.
[[noreturn]] void halt(uint8_t exitCode);

}  // namespace rt
