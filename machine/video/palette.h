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

// The colour of DAC register `index` through the pel mask, 6 bits to 8 as above; grey on a
// monochrome analog display.
Rgb dacColour(const Machine& m, uint8_t index);

// The colour that a value of an attribute palette register shows in a graphics mode: through
// the DAC on a VGA, as rgbRGB on an EGA's colour display, or as RGBI (bit 4 the intensity)
// where the mode drives a 200-line digital display; on a monochrome EGA bit 3 is the video
// and bit 4 the intensity, in the shades of its text.
Rgb paletteValueColour(const Machine& m, uint8_t value, bool rgbiDisplay);

}  // namespace machine
