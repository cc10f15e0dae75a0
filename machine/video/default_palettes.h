#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace machine {

using DacEntry = std::array<uint8_t, 3>;  // 6-bit red, green, blue
using DacTable = std::array<DacEntry, 256>;
using AttributePalette = std::array<uint8_t, 16>;

// The attribute palettes the BIOS loads with a text mode: colour text maps the 16 colours
// into the 64 rgbRGB colours (brown is 20, the bright colours 56-63); monochrome text keeps
// only the video (08h) and intensity (10h) bits.
inline constexpr AttributePalette colourTextPalette{0,  1,  2,  3,  4,  5,  20, 7,
                                                    56, 57, 58, 59, 60, 61, 62, 63};
inline constexpr AttributePalette monoTextPalette{0x00, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08,
                                                  0x10, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18};

// The 256-colour default: the 16 text colours, a grey ramp and nine hue rings.
const DacTable& vgaDefaultDac();
// What a text mode loads: the 64 rgbRGB colours in 0-63, the 256-colour default above them.
const DacTable& colourTextDac();
// What monochrome text loads on an analog mono display: grey levels of the mono attribute.
const DacTable& monoTextDac();

// The grey that a colour shows on a monochrome analog display (30% red, 59% green, 11% blue).
uint8_t greyLevel(const DacEntry& e);
// A DAC table summed to grey levels, as the BIOS loads it for a monochrome display.
DacTable greyScaled(const DacTable& t);

}  // namespace machine
