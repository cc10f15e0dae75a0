/*
 * Converts a text page between raw bytes and cells, splits attributes into colours and blink, and
 * builds the known screen that the glyph table is learnt from. The page format is the same both
 * ways: character, then attribute, row after row.
 */
#include "tests/dos/oracle/text_screen.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace oracle {

TextScreen screenFromBytes(const std::vector<uint8_t>& bytes) {
    // The exact size is checked first because the loop indexes the bytes without further tests.
    if (bytes.size() != pageBytes)
        throw std::runtime_error("a text page of " + std::to_string(bytes.size()) + " bytes, not " +
                                 std::to_string(pageBytes) + " (80x25)");
    TextScreen screen;
    for (size_t i = 0; i < screen.size(); ++i)
        screen[i] = {bytes[2 * i], bytes[2 * i + 1]};
    return screen;
}

std::vector<uint8_t> bytesFromScreen(const TextScreen& screen) {
    std::vector<uint8_t> bytes;
    bytes.reserve(pageBytes);
    for (const Cell& c : screen) {
        bytes.push_back(c.character);
        bytes.push_back(c.attribute);
    }
    return bytes;
}

// The position is the colour number used in attributes, so the order must stay: colourAt returns
// it and the decoder shifts it into an attribute.
const std::array<Rgb, 16>& defaultColours() {
    // The DAC's six bits widened as the VGA's 00h, 15h, 2Ah, 3Fh show: 0, 55h, AAh, FFh.
    static const std::array<Rgb, 16> colours = {{
        {0x00, 0x00, 0x00},
        {0x00, 0x00, 0xAA},
        {0x00, 0xAA, 0x00},
        {0x00, 0xAA, 0xAA},
        {0xAA, 0x00, 0x00},
        {0xAA, 0x00, 0xAA},
        {0xAA, 0x55, 0x00},
        {0xAA, 0xAA, 0xAA},
        {0x55, 0x55, 0x55},
        {0x55, 0x55, 0xFF},
        {0x55, 0xFF, 0x55},
        {0x55, 0xFF, 0xFF},
        {0xFF, 0x55, 0x55},
        {0xFF, 0x55, 0xFF},
        {0xFF, 0xFF, 0x55},
        {0xFF, 0xFF, 0xFF},
    }};
    return colours;
}

uint8_t foregroundOf(uint8_t attribute) {
    return attribute & 0x0F;
}

uint8_t backgroundOf(uint8_t attribute, BitSeven bit7) {
    // Attribute 9Ch has background 1 when bit 7 blinks, and background 9 when it does not.
    return bit7 == BitSeven::Blinking ? (attribute >> 4) & 0x07 : attribute >> 4;
}

bool blinks(uint8_t attribute, BitSeven bit7) {
    return bit7 == BitSeven::Blinking && (attribute & 0x80) != 0;
}

TextScreen knownScreen() {
    TextScreen screen;
    const auto at = [&](int row, int column) -> Cell& {
        return screen[static_cast<size_t>(row * columns + column)];
    };
    // Attribute 07h gives the colours 7 and 0, the two that learnGlyphs accepts.
    for (int c = 0; c < 256; ++c)
        at(c / 64, c % 64) = {static_cast<uint8_t>(c), 0x07};
    // Each attribute takes two cells in rows 5 to 20: B1h, then the character whose code equals
    // the attribute. A7h lands in row 15, columns 14 and 15, counted from 0.
    for (int a = 0; a < 256; ++a) {
        const auto attribute = static_cast<uint8_t>(a);
        at(5 + a / 16, 2 * (a % 16)) = {0xB1, attribute};
        at(5 + a / 16, 2 * (a % 16) + 1) = {attribute, attribute};
    }
    constexpr std::string_view title = "Known screen";
    for (size_t i = 0; i < title.size(); ++i)
        at(22, static_cast<int>(i)) = {static_cast<uint8_t>(title[i]), 0x4F};
    return screen;
}

}  // namespace oracle
