#pragma once
#include <array>
#include <cstdint>

namespace viewer {

// One VGA DAC register: 6-bit intensities, 0 to 63.
struct DacColour {
    uint8_t red = 0, green = 0, blue = 0;
};

// The text modes show all 16 colours through DAC registers 0 to 63, so scaling these fades the
// whole text screen.
constexpr uint8_t fadedDacEntries = 64;
constexpr uint8_t fullFadeLevel = 63;

// DAC registers 0 to 63 as the program found them; every fade level is computed from this copy,
// so repeated fades never lose precision.
extern std::array<DacColour, fadedDacEntries> savedPalette;

// Port 3C7h takes the index, then three reads of 3C9h give red, green, blue.
void readDacEntry(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue);
// Port 3C8h takes the index, then three writes of 3C9h set red, green, blue.
void writeDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
// Reads DAC registers 0 to 63 into savedPalette.
void savePalette();
// Writes DAC registers 0 to 63 as the saved colours scaled by level/63 (0 black, 63 unchanged).
void setFadeLevel(uint8_t level);

}  // namespace viewer
