#include "machine/video/default_palettes.h"

namespace machine {

namespace {

// Two bits per component (rgbRGB: bits 5-3 secondary, 2-0 primary) give 0, 21, 42, 63.
DacEntry rgbRGB(int i) {
    auto level = [i](int primaryBit, int secondaryBit) {
        return static_cast<uint8_t>(42 * ((i >> primaryBit) & 1) + 21 * ((i >> secondaryBit) & 1));
    };
    return DacEntry{level(2, 5), level(1, 4), level(0, 3)};
}

// One hue ring of 24 colours between the level quintuple's low and high end: blue, magenta,
// red, yellow, green, cyan and back towards blue. Each triple picks levels for r, g, b.
constexpr std::array<std::array<uint8_t, 3>, 24> hueRing{{
    {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
    {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
    {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4},
}};

// High, medium and low intensity, each at high, medium and low saturation.
constexpr std::array<std::array<uint8_t, 5>, 9> ringLevels{{
    {0, 16, 31, 47, 63},
    {31, 39, 47, 55, 63},
    {45, 49, 54, 58, 63},
    {0, 7, 14, 21, 28},
    {14, 17, 21, 24, 28},
    {20, 22, 24, 26, 28},
    {0, 4, 8, 12, 16},
    {8, 10, 12, 14, 16},
    {11, 12, 13, 15, 16},
}};

constexpr std::array<uint8_t, 16> greyRamp{0,  5,  8,  11, 14, 17, 20, 24,
                                           28, 32, 36, 40, 45, 50, 56, 63};

// The 16 text colours in DAC terms (the rgbRGB colours the colour text palette selects).
constexpr std::array<uint8_t, 16> textColourIndex{0,  1,  2,  3,  4,  5,  20, 7,
                                                  56, 57, 58, 59, 60, 61, 62, 63};

DacTable makeVgaDefault() {
    DacTable t{};
    for (int i = 0; i < 16; ++i)
        t[i] = rgbRGB(textColourIndex[i]);
    for (int i = 0; i < 16; ++i)
        t[16 + i] = DacEntry{greyRamp[i], greyRamp[i], greyRamp[i]};
    int n = 32;
    for (const auto& levels : ringLevels) {
        for (const auto& pick : hueRing) {
            t[n++] = DacEntry{levels[pick[0]], levels[pick[1]], levels[pick[2]]};
        }
    }
    // Entries 248-255 stay black.
    return t;
}

DacTable makeColourText() {
    DacTable t = vgaDefaultDac();
    for (int i = 0; i < 64; ++i)
        t[i] = rgbRGB(i);
    return t;
}

DacTable makeRgbi() {
    DacTable t = vgaDefaultDac();
    for (int i = 0; i < 64; ++i) {
        const uint8_t bright = (i & 0x10) != 0 ? 21 : 0;
        auto level = [&](int bit) { return static_cast<uint8_t>(42 * ((i >> bit) & 1) + bright); };
        t[i] = DacEntry{level(2), level(1), level(0)};
        if ((i & 0x07) == 6 && bright == 0)
            t[i][1] = 21;  // brown, not dark yellow
    }
    return t;
}

// Bit 3 of the register number is the video bit, bit 4 the intensity bit: normal text is
// light grey, intense text white, neither black; the pattern repeats through the table.
DacTable makeMonoText() {
    DacTable t{};
    for (int i = 0; i < 256; ++i) {
        const bool video = (i & 0x08) != 0, intense = (i & 0x10) != 0;
        const uint8_t v = intense ? 63 : video ? 42 : 0;
        t[i] = DacEntry{v, v, v};
    }
    return t;
}

}  // namespace

const DacTable& vgaDefaultDac() {
    static const DacTable table = makeVgaDefault();
    return table;
}

const DacTable& colourTextDac() {
    static const DacTable table = makeColourText();
    return table;
}

const DacTable& rgbiDac() {
    static const DacTable table = makeRgbi();
    return table;
}

const DacTable& monoTextDac() {
    static const DacTable table = makeMonoText();
    return table;
}

uint8_t greyLevel(const DacEntry& e) {
    return static_cast<uint8_t>((30u * e[0] + 59u * e[1] + 11u * e[2] + 50u) / 100u);
}

DacTable greyScaled(const DacTable& t) {
    DacTable grey{};
    for (std::size_t i = 0; i < t.size(); ++i) {
        const uint8_t g = greyLevel(t[i]);
        grey[i] = DacEntry{g, g, g};
    }
    return grey;
}

}  // namespace machine
