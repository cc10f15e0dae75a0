#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace picpack {

// A picture in 8-bit red, green, blue and alpha, four bytes a pixel, rows from the top.
struct RgbaPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// Reads a PNG file of any colour type and bit depth into 8-bit RGBA (sRGB). Throws PackError for
// bytes that are not a PNG file or that libpng cannot read, and for a picture wider than
// `widest` or taller than `tallest`, before its pixels are decoded.
RgbaPicture readPng(std::span<const uint8_t> file, int widest, int tallest);

// The PNG file of a picture; throws PackError when libpng cannot write it.
std::vector<uint8_t> writePng(const RgbaPicture& picture);

}  // namespace picpack
