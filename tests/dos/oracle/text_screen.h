#pragma once
// An 80x25 text page as the PC keeps it (character, attribute, row after row) and the colours
// it is shown in, shared by the oracle's decoder and its comparison.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace oracle {

constexpr int columns = 80, rows = 25, cellCount = columns * rows;
constexpr size_t pageBytes = 2 * cellCount;

struct Cell {
    uint8_t character = ' ';
    uint8_t attribute = 0x07;
};
using TextScreen = std::array<Cell, cellCount>;

TextScreen screenFromBytes(const std::vector<uint8_t>& bytes);
std::vector<uint8_t> bytesFromScreen(const TextScreen& screen);

// The 16 text colours of the VGA's default DAC, in 8 bits a component.
struct Rgb {
    uint8_t r, g, b;
};
const std::array<Rgb, 16>& defaultColours();

// How bit 7 of an attribute shows: the background's intensity, or blinking (then the
// background has 8 colours and the foreground comes and goes).
enum class BitSeven : uint8_t { BrightBackground, Blinking };

uint8_t foregroundOf(uint8_t attribute);
uint8_t backgroundOf(uint8_t attribute, BitSeven bit7);
bool blinks(uint8_t attribute, BitSeven bit7);

// The screen that KNOWN.COM writes (tests/dos/known_screen.S), cell for cell.
TextScreen knownScreen();

}  // namespace oracle
