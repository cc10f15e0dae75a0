#pragma once
#include <cstdint>

namespace machine {

class Machine;

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;  // 8 bits each
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The colour that text colour 0-15 shows on this machine's display now: through the
// attribute palette and the DAC on a VGA or MCGA (6-bit to 8-bit as v * 255 / 63), through
// the attribute palette's rgbRGB bits on an EGA, fixed on CGA, and as shades of one colour on
// monochrome adapters.
Rgb textColour(const Machine& m, uint8_t colour);

}  // namespace machine
