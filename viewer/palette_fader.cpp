#include "viewer/palette_fader.h"

#include "runtime/system.h"

namespace viewer {

namespace {
constexpr uint16_t dacReadIndexPort = 0x3C7;
constexpr uint16_t dacWriteIndexPort = 0x3C8;
constexpr uint16_t dacDataPort = 0x3C9;

uint8_t scaled(uint8_t intensity, uint8_t level) {
    const auto product = static_cast<uint16_t>(intensity * level);
    return static_cast<uint8_t>(product / fullFadeLevel);
}
}  // namespace

std::array<DacColour, fadedDacEntries> savedPalette{};

void readDacEntry(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue) {
    rt::portOut(dacReadIndexPort, index);
    red = rt::portIn(dacDataPort);
    green = rt::portIn(dacDataPort);
    blue = rt::portIn(dacDataPort);
}

void writeDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
    rt::portOut(dacWriteIndexPort, index);
    rt::portOut(dacDataPort, red);
    rt::portOut(dacDataPort, green);
    rt::portOut(dacDataPort, blue);
}

void savePalette() {
    for (uint8_t i = 0; i < fadedDacEntries; ++i) {
        DacColour& c = savedPalette[i];
        readDacEntry(i, c.red, c.green, c.blue);
    }
}

void setFadeLevel(uint8_t level) {
    for (uint8_t i = 0; i < fadedDacEntries; ++i) {
        const DacColour& c = savedPalette[i];
        writeDacEntry(i, scaled(c.red, level), scaled(c.green, level), scaled(c.blue, level));
    }
}

}  // namespace viewer
