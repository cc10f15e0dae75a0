#pragma once
#include <array>
#include <cstdint>

namespace machine {

// What the display hardware holds beside video memory: the state the front end draws from.
// The video BIOS and the adapter's ports keep it; the BIOS data area mirrors the BIOS part.
struct VideoState {
    uint8_t mode = 3;         // current BIOS video mode
    uint8_t columns = 80;     // text columns
    uint8_t rows = 25;        // text rows
    uint8_t charHeight = 16;  // scan lines per character cell
    uint8_t activePage = 0;
    uint16_t pageStart = 0;  // byte offset of the visible page in the text segment
    // Cursor of the visible page (0-based), mirrored from the BIOS data area.
    uint8_t cursorColumn = 0, cursorRow = 0;
    bool blinking = true;   // attribute bit 7 blinks (true) or selects bright backgrounds
    bool graphics = false;  // a graphics mode is shown: readGraphicsPicture gives its pixels

    // Cursor shape as the BIOS holds it (CH = start, CL = end); start bit 5 hides the cursor.
    uint8_t cursorStart = 13, cursorEnd = 14;

    // The attribute controller's palette: text colour 0-15 to DAC register.
    std::array<uint8_t, 16> attributePalette{0,  1,  2,  3,  4,  5,  20, 7,
                                             56, 57, 58, 59, 60, 61, 62, 63};
    // DAC registers, 6-bit red, green, blue.
    std::array<std::array<uint8_t, 3>, 256> dac{};

    // DAC port state: index register and which colour component the next data access takes.
    uint8_t dacReadIndex = 0, dacWriteIndex = 0;
    uint8_t dacReadComponent = 0, dacWriteComponent = 0;
    // A written entry changes only when its blue arrives; red and green wait here till then.
    std::array<uint8_t, 3> dacWriteLatch{};
    bool dacLastSetRead = false;  // the last index written was the read index (3C7h reads 3)
    uint8_t pelMask = 0xFF;
    uint8_t overscan = 0;  // border colour (attribute controller register 11h)

    // Segment of the visible text page: B000h for mode 7, B800h otherwise.
    uint16_t textSegment() const { return mode == 7 ? 0xB000 : 0xB800; }
    bool cursorHidden() const { return (cursorStart & 0x20) != 0 || cursorStart > cursorEnd; }
};

}  // namespace machine
