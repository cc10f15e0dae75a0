#pragma once
#include <algorithm>
#include <cstdint>

#include "tui/screen/cell_rect.h"

namespace tui {

// A rectangle of cells in plain integers, 1-based and inclusive. A window's coordinates are
// not validated, so its edges may lie beyond the display on any side; an area with x1 > x2 or
// y1 > y2 holds no cells.
struct CellArea {
    int x1 = 1, y1 = 1, x2 = 0, y2 = 0;

    bool empty() const { return x1 > x2 || y1 > y2; }
    int width() const { return empty() ? 0 : x2 - x1 + 1; }
    int height() const { return empty() ? 0 : y2 - y1 + 1; }
    uint32_t bytes() const { return uint32_t(width()) * uint32_t(height()) * 2; }
    bool contains(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};

// A coordinate as the display's byte-sized cells take it.
inline uint8_t toCell(int v) {
    return static_cast<uint8_t>(v);
}

inline CellArea intersect(const CellArea& a, const CellArea& b) {
    return {std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
}

inline CellArea areaOf(const CellRect& r) {
    return {r.x1, r.y1, r.x2, r.y2};
}

// The cells of the display.
CellArea displayArea();

// A block of cells that holds `place` (in display coordinates) row after row: the display
// itself, a virtual screen of the display's size, or a saved rectangle on the heap.
struct CellBlock {
    uint8_t* base = nullptr;
    CellArea place;
};

CellBlock displayBlock();

// Copies the cells of `area` that both blocks hold from one to the other, row by row. Cells
// outside either block are neither read nor written, so no copy ever leaves its memory.
// Copies into the display go through the display's writer with the retrace wait for writes;
// all others with the wait for reads.
void copyCells(const CellBlock& from, const CellBlock& to, const CellArea& area);

}  // namespace tui
