#pragma once
#include <cstdint>

namespace machine {

// What the video BIOS keeps of the display, and mirrors in the BIOS data area: the mode, the
// text layout, the visible page and the cursor. The BIOS writes it at a mode set and at its
// calls; the adapter's ports change the cursor shape and the blinking as the card's registers
// would.
struct BiosVideoMirror {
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

    // Segment of the visible text page: B000h for mode 7, B800h otherwise.
    uint16_t textSegment() const { return mode == 7 ? 0xB000 : 0xB800; }
    bool cursorHidden() const { return (cursorStart & 0x20) != 0 || cursorStart > cursorEnd; }
};

}  // namespace machine
