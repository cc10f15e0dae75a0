#pragma once
#include <stdint.h>

#include "cpu/registers.h"

// The picture program's whole view of the PC: software interrupts with a register record, the
// I/O ports, the interrupt flag and memory by segment and offset. The display code uses
// nothing else, so that it builds both for the virtual PC (pc_runtime.cpp, over the run-time)
// and as a real DOS program (dos/pc_dos.cpp, with instructions behind the same operations).
namespace picshow {

using cpu::Registers;

void interrupt(uint8_t vector, Registers& r);
uint8_t portIn(uint16_t port);
void portOut(uint16_t port, uint8_t value);
void disableInterrupts();
void enableInterrupts();

uint8_t peekByte(uint16_t segment, uint16_t offset);
void pokeByte(uint16_t segment, uint16_t offset, uint8_t value);
uint16_t peekWord(uint16_t segment, uint16_t offset);
void pokeWord(uint16_t segment, uint16_t offset, uint16_t value);

// The segment the program's load image starts at.
uint16_t programSegment();

// The program's own load image, where the display code reads its header and keeps its state:
// the near data of a DOS program, the same bytes as the far memory at programSegment().
uint16_t imageWord(uint16_t offset);
void setImageWord(uint16_t offset, uint16_t value);
uint8_t imageByte(uint16_t offset);

// The offset in the load image just past the display code, or the paragraph boundary after it
// (which puts the data in the same place); its stack and the picture data follow it.
uint16_t codeEnd();

}  // namespace picshow
