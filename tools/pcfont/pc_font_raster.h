#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pcfont {

// The PC's character generator: code page 437's 256 characters as 8x16 bitmaps, a byte a
// scan line, the leftmost dot in bit 7.
using Glyph = std::array<uint8_t, 16>;
using CharacterSet = std::array<Glyph, 256>;

// Code page 437 drawn from an outline font made of the PC's dots (a TrueType font whose
// outlines are the 8x16 character generator's pixels), rasterised at 16 pixels, each code by
// the Unicode character it shows; codes 0 and 255 are blank. Nothing, with the reason, when the
// font cannot be read or lacks characters (listed in `missing`).
std::optional<CharacterSet> rasterisePcFont(const std::string& path, std::string& why,
                                            std::vector<uint8_t>& missing);

}  // namespace pcfont
