#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "machine/palette.h"

namespace machine {
class Machine;
}

namespace frontend {

// One text cell as it looks on the display: the glyph and its resolved colours, so that a
// palette change (a fade) shows as a change of the cell.
struct CellLook {
    uint8_t ch = ' ';
    machine::Rgb fg{170, 170, 170}, bg{};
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

// What the display shows at one moment: the text page and the hardware cursor.
struct Frame {
    int columns = 80, rows = 25;
    std::vector<CellLook> cells;  // row after row
    CursorLook cursor;

    const CellLook& at(int column, int row) const { return cells[row * columns + column]; }
    CellLook& at(int column, int row) { return cells[row * columns + column]; }
};

// Reads the visible text page, its colours and the cursor out of the machine. In a graphics
// mode the frame is a notice that the picture cannot be shown here.
Frame captureFrame(const machine::Machine& m);

// A blank frame with a line of grey text on black, starting at the top-left.
Frame textFrame(std::string_view text, int columns, int rows);

}  // namespace frontend
