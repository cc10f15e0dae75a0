#pragma once
#include <cstdint>

namespace viewer {

// Decodes a crunched screen stream of `length` bytes straight into text video memory (or any
// other place in the address space) at `destination`, 80 cells a row. Nothing is clipped: a
// long row runs on into the next one. Cells that would lie beyond the end of the 1 MiB address
// space are not written, and a destination outside the address space gets nothing.
void decodeCrunchedScreen(const uint8_t* source, uint8_t* destination, uint16_t length);

}  // namespace viewer
