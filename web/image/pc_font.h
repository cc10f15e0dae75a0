#pragma once
#include <cstdint>

namespace webimage {

// Code page 437 as the VGA's character generator draws it: 8x16 bitmaps, a byte a scan line,
// the leftmost pixel in bit 7 (made at build time from a console font, tools/pcfont).
extern const uint8_t pcFont[256][16];

}  // namespace webimage
