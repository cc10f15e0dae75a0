#pragma once
#include <cstdint>

namespace tui {

// A rectangle of text cells, 1-based and inclusive: left column, top row, right column,
// bottom row.
struct CellRect {
    uint8_t x1 = 0;
    uint8_t y1 = 0;
    uint8_t x2 = 0;
    uint8_t y2 = 0;
};

}  // namespace tui
