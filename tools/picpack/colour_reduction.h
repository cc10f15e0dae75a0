#pragma once
#include <cstdint>

#include "tools/picpack/indexed_picture.h"
#include "tools/picpack/png_file.h"

// From a picture of any colours to one the display code can show at a depth.
namespace picpack {

// A component as the VGA's DAC shows it: six bits, stored times four as the palette holds it
// (0 to 252; the display code divides by four).
uint8_t vgaLevel(uint8_t component);
Colour vgaColour(Colour colour);

// A colour as the EGA palette shows it: two bits a component (the display code turns 0-51,
// 52-119, 120-187 and 188-255 into its four levels), stored as 0, 84, 168 or 252.
Colour egaColour(Colour colour);

// The picture reduced to what the display shows at `depth`, its palette stored as the display
// code loads it; transparent pixels are laid over black, the screen the mode set-up clears.
//   8:    256 colours chosen by libimagequant, at the DAC's six bits a component;
//   2-4:  2^depth colours chosen by libimagequant, moved to the nearest of the EGA's 64 (the
//         display loads them through the EGA palette, on a VGA too) and the picture mapped to
//         them again; the palette's entries above 2^depth are black;
//   1:    white where the luminance is half or more, otherwise black (set pixels show white
//         on every adapter, and the palette is not loaded); entry 1 is white, the rest black.
// `dither` (0 to 1) is the strength of error diffusion: libimagequant's dithering level, and
// Floyd-Steinberg at depth 1. Throws PackError when libimagequant fails.
IndexedPicture reduceColours(const RgbaPicture& picture, int depth, float dither);

// The colours a picture shows, each pixel its palette entry, opaque.
RgbaPicture shownColours(const IndexedPicture& picture);

}  // namespace picpack
