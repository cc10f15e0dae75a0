#pragma once
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "machine/core/front_panel.h"

namespace frontend {

// One text cell as it looks on the display: the glyph, its resolved colours, so that a
// palette change (a fade) shows as a change of the cell, and the numbers (0 to 15) of the
// display's text colours they come from, for a terminal whose palette stands in for them.
struct CellLook {
    uint8_t ch = ' ';
    machine::Rgb fg{170, 170, 170}, bg{};
    uint8_t fgColour = 7, bgColour = 0;
    bool blink = false;
    bool underline = false;
    friend bool operator==(const CellLook&, const CellLook&) = default;
};

enum class CursorShape : uint8_t { Underline, Block };

struct CursorLook {
    bool visible = false;
    uint8_t column = 0, row = 0;  // 0-based
    CursorShape shape = CursorShape::Underline;
    friend bool operator==(const CursorLook&, const CursorLook&) = default;
};

// The 16 text colours of a colour display that nobody reprogrammed.
std::array<machine::Rgb, 16> defaultTextColours();

// What the display shows at one moment: the text page and the hardware cursor.
struct Frame {
    int columns = 80, rows = 25;
    std::vector<CellLook> cells;  // row after row
    CursorLook cursor;
    // The 16 text colours as the display shows them now (the attribute palette, then the DAC).
    std::array<machine::Rgb, 16> colours = defaultTextColours();

    const CellLook& at(int column, int row) const { return cells[row * columns + column]; }
    CellLook& at(int column, int row) { return cells[row * columns + column]; }
};

// What a frame is made from, as the machine holds it: the bytes of the visible page, the 16
// text colours as the display shows them now, and the video state that says how to read
// them. Cheap to take and compare, so a host can tell that nothing changed without building
// and diffing a frame.
struct FrameSource {
    std::vector<uint8_t> page;  // character and attribute bytes of the visible page
    std::array<machine::Rgb, 16> colours{};
    uint8_t mode = 3, columns = 80, rows = 25, charHeight = 16;
    uint8_t cursorColumn = 0, cursorRow = 0, cursorStart = 0, cursorEnd = 0;
    bool blinking = true, graphics = false, cursorHidden = false;
    friend bool operator==(const FrameSource&, const FrameSource&) = default;
};

// Fills `into` (reusing its memory) from what the machine's display shows.
void readFrameSource(const machine::FrontPanel& panel, FrameSource& into);

// The frame that a source shows. In a graphics mode, which the terminal host draws as a
// picture, it is a notice that the picture cannot be shown: what shows where the picture
// cannot be drawn.
Frame buildFrame(const FrameSource& source);

// Both steps at once.
Frame captureFrame(const machine::FrontPanel& panel);

// A blank frame with a line of grey text on black, starting at the top-left.
Frame textFrame(std::string_view text, int columns, int rows);

}  // namespace frontend
