#include "tui/window/movable_window.h"

#include "tui/look/display_info.h"
#include "tui/look/look_defaults.h"

namespace tui {

MovableWindow& MovableWindow::init() {
    Window::init();
    moveKey_ = lookDefaults->getMoveKey();
    setBoundary(1, 1, displayInfo->getColumns(), displayInfo->getRows());
    return *this;
}

void MovableWindow::setBoundary(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) {
    boundaryX1_ = static_cast<int8_t>(x1);
    boundaryY1_ = static_cast<int8_t>(y1);
    boundaryX2_ = static_cast<int8_t>(x2);
    boundaryY2_ = static_cast<int8_t>(y2);
}

void MovableWindow::handleEvent(InputCode& code, uint8_t& column, uint8_t& row) {
    (void)handleFrameEvent(code, column, row);
}

bool MovableWindow::handleFrameEvent(InputCode& code, uint8_t& column, uint8_t& row) {
    if (code == moveKey_) {
        move(false, column, row);
        return true;
    }
    const bool onTopBorder = code == clickLeft && row == y1_ && column >= x1_ && column <= x2_;
    if (!onTopBorder)
        return false;
    if (column == x1_ + closeIconOffset) {
        remove();
        code = winClosed;
    } else {
        move(true, column, row);
        code = winMoved;
    }
    return true;
}

}  // namespace tui
