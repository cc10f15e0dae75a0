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

// What the graphics modes load into the attribute palette of an EGA or VGA. The CGA's modes
// and the 200-line ones drive a digital RGBI display, where bit 4 is the intensity: the
// 320x200 modes show background, cyan, magenta and white, 640x200 white; 0Dh and 0Eh the 16
// colours. 0Fh shows plane 0 as video (08h) and plane 2 as intensity (10h); 11h white on
// black; 10h and 12h the text colours; 13h passes the pixel on to the DAC.
inline constexpr AttributePalette cga4Palette{0x00, 0x13, 0x15, 0x17, 0x02, 0x04, 0x06, 0x07,
                                              0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};
inline constexpr AttributePalette cga2Palette{0x00, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17,
                                              0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17};
inline constexpr AttributePalette rgbiPalette{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                              0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};
inline constexpr AttributePalette monoGraphicsPalette{
    0x00, 0x08, 0x00, 0x00, 0x18, 0x18, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x18, 0x00, 0x00};
inline constexpr AttributePalette twoColourPalette{0x00, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
                                                   0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F};
inline constexpr AttributePalette identityPalette{0, 1, 2,  3,  4,  5,  6,  7,
                                                  8, 9, 10, 11, 12, 13, 14, 15};

// The 256-colour default: the 16 text colours, a grey ramp and nine hue rings.
const DacTable& vgaDefaultDac();
// What a text mode loads: the 64 rgbRGB colours in 0-63, the 256-colour default above them.
const DacTable& colourTextDac();
// What a VGA loads for the 200-line graphics modes, whose palette values are RGBI: entries
// 0-63 show bits 0-2 as red, green and blue and bit 4 as intensity (colour 6 brown), as the
// digital display did; the 256-colour default above them.
const DacTable& rgbiDac();
// What monochrome text loads on an analog mono display: grey levels of the mono attribute.
const DacTable& monoTextDac();

// The grey that a colour shows on a monochrome analog display (30% red, 59% green, 11% blue).
uint8_t greyLevel(const DacEntry& e);
// A DAC table summed to grey levels, as the BIOS loads it for a monochrome display.
DacTable greyScaled(const DacTable& t);

}  // namespace machine
