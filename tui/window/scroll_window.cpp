#include "tui/window/scroll_window.h"

#include "tui/screen/screen.h"

namespace tui {

ScrollWindow& ScrollWindow::init() {
    MovableWindow::init();
    setScrollBars(false, false);
    return *this;
}

void ScrollWindow::setScrollBars(bool vertical, bool horizontal) {
    verticalBar_ = vertical;
    horizontalBar_ = horizontal;
}

void ScrollWindow::handleEvent(InputCode& code, uint8_t& column, uint8_t& row) {
    if (handleFrameEvent(code, column, row) || code != clickLeft)
        return;
    // The corner cell (x2, y2) belongs to the vertical bar's column, where it is neither an
    // arrow nor a track cell: the click stays a click.
    if (verticalBar_ && column == x2_)
        verticalBarClick(code, column, row);
    else if (horizontalBar_ && row == y2_)
        horizontalBarClick(code, column, row);
}

void ScrollWindow::verticalBarClick(InputCode& code, uint8_t& column, uint8_t& row) const {
    if (row == y1_ + 1) {
        code = vbarUp;
    } else if (row == y2_ - 1) {
        code = vbarDown;
    } else if (row > y1_ + 1 && row < y2_ - 1) {
        code = vbarAt;
        column = toCell(row - (y1_ + 1));
        row = toCell(y2_ - y1_ - 3);
    }
}

void ScrollWindow::horizontalBarClick(InputCode& code, uint8_t& column, uint8_t& row) const {
    if (column == x1_ + 1) {
        code = hbarLeft;
    } else if (column == x2_ - 1) {
        code = hbarRight;
    } else if (column > x1_ + 1 && column < x2_ - 1) {
        code = hbarAt;
        column = toCell(column - (x1_ + 1));
        row = toCell(x2_ - x1_ - 3);
    }
}

bool ScrollWindow::barsDrawn() const {
    return isFrameStyle(frameStyle_);
}

void ScrollWindow::drawHorizontalBar(int32_t current, int32_t total) {
    if (!barsDrawn() || !horizontalBar_)
        return;
    const uint8_t x = screen->cursorX(), y = screen->cursorY();
    (void)screen->suspendWindow();
    screen->drawHScrollBar(toCell(x1_ + 1), toCell(x2_ - 1), toCell(y2_), borderColour_, current,
                           total);
    useInterior();
    screen->gotoXY(x, y);
}

void ScrollWindow::drawVerticalBar(int32_t current, int32_t total) {
    if (!barsDrawn() || !verticalBar_)
        return;
    const uint8_t x = screen->cursorX(), y = screen->cursorY();
    (void)screen->suspendWindow();
    screen->drawVScrollBar(toCell(x2_), toCell(y1_ + 1), toCell(y2_ - 1), borderColour_, current,
                           total);
    useInterior();
    screen->gotoXY(x, y);
}

}  // namespace tui
