#pragma once
#include <cstdint>

#include "machine/video/colour_registers.h"

namespace machine {

// The colour register file's port protocol (3C7h, 3C8h, 3C9h). Reading and writing keep
// separate indices; each takes three data accesses per entry, red, green, blue, after which
// its index moves on by one (wrapping from 255 to 0).
void dacSetReadIndex(ColourRegisters& v, uint8_t index);
void dacSetWriteIndex(ColourRegisters& v, uint8_t index);
uint8_t dacReadData(ColourRegisters& v);
void dacWriteData(ColourRegisters& v, uint8_t value);
// What reading 3C7h gives: 3 after the read index was set last, 0 after the write index.
uint8_t dacState(const ColourRegisters& v);

}  // namespace machine
