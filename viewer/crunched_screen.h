#pragma once
#include <cstdint>

namespace viewer {

// Decodes a crunched screen stream of `length` bytes straight into text video memory (or any
// other place in the address space) at segment:offset, 80 cells a row, each byte stored as the
// CPU stores it: where the PC has no memory there, it goes nowhere. Nothing is clipped: a long
// row runs on into the next one. Cells that would lie beyond the end of the 1 MiB address space
// are not written.
void decodeCrunchedScreen(const uint8_t* source, uint16_t segment, uint16_t offset,
                          uint16_t length);

}  // namespace viewer
