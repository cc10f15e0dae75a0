#pragma once
#include <cstdint>

namespace viewer {

constexpr uint16_t closingScreenSize = 1527;

// The closing screen in the crunched screen format. It is made at build time from
// viewer/closing_screen.art by tools/crunch_art. Decoded it fills rows 2 to 23, leaves row 1
// and columns 1 to 60 of row 23 (the credit line's place) blank, and ends with row codes that
// write nothing.
extern const uint8_t closingScreen[closingScreenSize];

}  // namespace viewer
