#include "machine/video/palette.h"

#include <array>

#include "machine/core/machine.h"
#include "machine/video/adapter.h"
#include "machine/video/default_palettes.h"

namespace machine {

namespace {

// The 16 colours of a digital RGBI display; colour 6 is brown, not dark yellow.
constexpr std::array<Rgb, 16> rgbiColours{{
    {0, 0, 0},
    {0, 0, 170},
    {0, 170, 0},
    {0, 170, 170},
    {170, 0, 0},
    {170, 0, 170},
    {170, 85, 0},
    {170, 170, 170},
    {85, 85, 85},
    {85, 85, 255},
    {85, 255, 85},
    {85, 255, 255},
    {255, 85, 85},
    {255, 85, 255},
    {255, 255, 85},
    {255, 255, 255},
}};

constexpr Rgb black{0, 0, 0}, normalMono{170, 170, 170}, intenseMono{255, 255, 255};

uint8_t eightBit(uint8_t sixBit) {
    return static_cast<uint8_t>((sixBit & 0x3F) * 255 / 63);
}

const DacEntry& dacEntryOf(const ColourRegisters& v, uint8_t colour) {
    return v.dac[static_cast<uint8_t>(v.attributePalette[colour & 0x0F] & v.pelMask)];
}

// rgbRGB: the secondary bit of a component adds a third, the primary one two thirds.
Rgb decodeRgbRGB(uint8_t p) {
    auto level = [p](int primaryBit, int secondaryBit) {
        return static_cast<uint8_t>(170 * ((p >> primaryBit) & 1) + 85 * ((p >> secondaryBit) & 1));
    };
    return Rgb{level(2, 5), level(1, 4), level(0, 3)};
}

}  // namespace

Rgb textColour(const Machine& m, uint8_t colour) {
    colour &= 0x0F;
    const ColourRegisters& v = m.video();
    switch (m.config().adapter) {
        case Adapter::VgaColour:
        case Adapter::Mcga: {
            const DacEntry& e = dacEntryOf(v, colour);
            return Rgb{eightBit(e[0]), eightBit(e[1]), eightBit(e[2])};
        }
        case Adapter::VgaMono: {
            const uint8_t g = eightBit(greyLevel(dacEntryOf(v, colour)));
            return Rgb{g, g, g};
        }
        case Adapter::EgaColour:
            return decodeRgbRGB(v.attributePalette[colour]);
        case Adapter::Cga:
            return rgbiColours[colour];
        case Adapter::None:
            return black;
        case Adapter::Mda:
        case Adapter::Hercules:
        case Adapter::EgaMono:
            break;
    }
    return colour == 0 ? black : colour < 8 ? normalMono : intenseMono;
}

Rgb dacColour(const Machine& m, uint8_t index) {
    const ColourRegisters& v = m.video();
    const DacEntry& e = v.dac[static_cast<uint8_t>(index & v.pelMask)];
    if (m.config().adapter == Adapter::VgaMono) {
        const uint8_t g = eightBit(greyLevel(e));
        return Rgb{g, g, g};
    }
    return Rgb{eightBit(e[0]), eightBit(e[1]), eightBit(e[2])};
}

Rgb paletteValueColour(const Machine& m, uint8_t value, bool rgbiDisplay) {
    switch (m.config().adapter) {
        case Adapter::VgaColour:
        case Adapter::VgaMono:
        case Adapter::Mcga:
            return dacColour(m, value & 0x3F);
        case Adapter::EgaColour:
            if (rgbiDisplay)
                return rgbiColours[(value & 0x07) | ((value & 0x10) >> 1)];
            return decodeRgbRGB(value);
        case Adapter::EgaMono:
            if ((value & 0x08) == 0)
                return black;
            return (value & 0x10) != 0 ? intenseMono : normalMono;
        case Adapter::Mda:
        case Adapter::Hercules:
        case Adapter::Cga:
        case Adapter::None:
            break;
    }
    return black;
}

}  // namespace machine
