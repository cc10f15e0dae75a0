#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace picpack {

struct Colour {
    uint8_t red = 0, green = 0, blue = 0;
    friend bool operator==(const Colour&, const Colour&) = default;
};

using Palette = std::array<Colour, 256>;

// The depths the display code knows: 1 bit in one plane, 2 to 4 bit planes, 8 a byte a pixel.
constexpr bool isColourDepth(int depth) {
    return depth == 1 || depth == 2 || depth == 3 || depth == 4 || depth == 8;
}

// A picture of palette indices, as the display code shows it: its pixels row by row from the
// top, each an index into the palette below 2 to the depth.
struct IndexedPicture {
    int width = 0;
    int height = 0;
    int depth = 8;
    Palette palette{};
    std::vector<uint8_t> pixels;  // width * height

    uint8_t at(int x, int y) const { return pixels[index(x, y)]; }
    uint8_t& at(int x, int y) { return pixels[index(x, y)]; }

  private:
    size_t index(int x, int y) const {
        return static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
    }
};

}  // namespace picpack
