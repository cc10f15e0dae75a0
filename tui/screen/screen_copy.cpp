#include <algorithm>

#include "runtime/heap.h"
#include "tui/look/display_info.h"
#include "tui/screen/cell_primitives.h"
#include "tui/screen/mouse_hiding.h"
#include "tui/screen/screen.h"
#include "tui/screen/screen_error.h"

namespace tui {

namespace {

// A run of cells of one row that lies inside its memory: columns first..last of row.
struct RowSpan {
    int first, last;
};

// The columns of x1..x2 that a memory of `width` cells per row has.
RowSpan columnsInside(int x1, int x2, int width) {
    return {std::max(x1, 1), std::min(x2, width)};
}

uint16_t cellCount(int n) {
    return static_cast<uint16_t>(n);
}

// The display screen's cells: the adapter's memory, or under DESQview the buffer it keeps for
// the program, where the display's own writes go too.
uint8_t* displayCells() {
    return screen->cells();
}

}  // namespace

void Screen::grabDisplay() {
    if (visible_)
        return;  // the display is already itself
    releaseCells();
    const uint8_t columns = displayInfo->getColumns();
    const uint8_t rows = displayInfo->getRows();
    const uint32_t size = cellMemoryBytes(columns, rows);
    if (rt::maxAvail() < size)
        screenError(screenNoMemory);
    width_ = columns;
    depth_ = rows;
    cells_ = static_cast<uint8_t*>(rt::getMem(size));

    const MouseHidden hidden;
    readCells(displayCells(), cells_, cellCount(columns * rows));
    readCursor();
    targetWriterAtCells();
    const CellRect window = screen->getWindow();
    setWindow(window.x1, window.y1, window.x2, window.y2);
}

void Screen::putOnDisplay() {
    if (visible_)
        return;
    const MouseHidden hidden;
    const uint8_t columns = displayInfo->getColumns();
    const uint8_t rows = displayInfo->getRows();
    if (cells_ != nullptr) {
        if (columns == width_) {
            const int n = std::min(depth_, rows);
            writeCells(cells_, displayCells(), cellCount(n * width_));
        } else {
            putRect(1, 1, std::min(columns, width_), std::min(rows, depth_), 1, 1);
        }
    }
    screen->gotoXY(cursorX_, cursorY_);
    screen->setCursorShape(cursorTop_, cursorBottom_);
    const CellRect window = getWindow();
    screen->setWindow(window.x1, window.y1, window.x2, window.y2);
}

void Screen::putRect(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t x, uint8_t y) {
    if (cells_ == nullptr)
        return;
    const int columns = displayInfo->getColumns();
    const int rows = displayInfo->getRows();
    // Source cell (sx, sy) goes to display cell (sx + dx, sy + dy); only cells that lie in
    // both this screen and the display are copied.
    const int dx = int{x} - x1;
    const int dy = int{y} - y1;
    const RowSpan source =
        columnsInside(std::max(int{x1}, 1 - dx), std::min(int{x2}, columns - dx), width_);
    const int top = std::max({int{y1}, 1, 1 - dy});
    const int bottom = std::min({int{y2}, int{depth_}, rows - dy});
    if (source.first > source.last)
        return;
    const int w = source.last - source.first + 1;
    uint8_t* display = displayCells();
    const MouseHidden hidden;
    for (int r = top; r <= bottom; ++r)
        writeCells(cellAddress(cells_, width_, source.first, r),
                   cellAddress(display, columns, source.first + dx, r + dy), cellCount(w));
}

void Screen::saveRect(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, void* buffer) {
    const int w = int{x2} - x1 + 1;
    const RowSpan inside = columnsInside(x1, x2, width_);
    if (cells_ == nullptr || w <= 0 || inside.first > inside.last)
        return;
    auto* out = static_cast<uint8_t*>(buffer);
    const MouseHidden hidden;
    for (int r = std::max(int{y1}, 1); r <= std::min(int{y2}, int{depth_}); ++r)
        readCells(cellAddress(cells_, width_, inside.first, r),
                  out + bytesPerCell * (w * (r - y1) + (inside.first - x1)),
                  cellCount(inside.last - inside.first + 1));
}

void Screen::restoreRect(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, const void* buffer) {
    const int w = int{x2} - x1 + 1;
    const RowSpan inside = columnsInside(x1, x2, width_);
    if (cells_ == nullptr || w <= 0 || inside.first > inside.last)
        return;
    const auto* in = static_cast<const uint8_t*>(buffer);
    const MouseHidden hidden;
    for (int r = std::max(int{y1}, 1); r <= std::min(int{y2}, int{depth_}); ++r)
        writeCells(in + bytesPerCell * (w * (r - y1) + (inside.first - x1)),
                   cellAddress(cells_, width_, inside.first, r),
                   cellCount(inside.last - inside.first + 1));
}

}  // namespace tui
