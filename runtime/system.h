#pragma once
#include <cstdint>

#include "machine/core/registers.h"

namespace rt {

// The register record of a software interrupt.
using Registers = machine::Registers;

// Issues software interrupt `vector` with the registers in r; the answer comes back in r.
void intr(uint8_t vector, Registers& r);

// I/O ports.
uint8_t portIn(uint16_t port);
void portOut(uint16_t port, uint8_t value);

// A real-mode address segment:offset as a pointer into the address space.
uint8_t* realPtr(uint16_t segment, uint16_t offset);
// The reverse, for pointers into the address space; false for any other pointer.
bool realAddress(const void* p, uint16_t& segment, uint16_t& offset);

// A routine of the program that an interrupt vector can point at: it gets the interrupt's
// registers and leaves its answer in them.
using InterruptRoutine = void (*)(Registers&);
// Places a routine at a far address in the program's code, where a vector can point at it
// (set through DOS 25h), as the linker places an interrupt handler on the real machine.
void placeRoutine(uint16_t segment, uint16_t offset, InterruptRoutine routine);

// Ends the program with an exit code (DOS function 4Ch). Never returns.
[[noreturn]] void halt(uint8_t exitCode);

}  // namespace rt
