#pragma once
#include <cstdint>

#include "tui/input/mouse.h"

namespace tui {

// The mouse driver draws its text cursor into video memory and puts back the cell it saved
// when the cursor is hidden or moves; a write under a shown cursor would be undone by that.
// These keep the cursor off the cells while they are written.

// Hides a shown mouse cursor for the guard's lifetime, wherever it is.
class MouseHidden {
  public:
    MouseHidden() : wasShown_(mouse != nullptr && mouse->cursorVisible()) {
        if (wasShown_)
            mouse->hideCursor();
    }
    // Only when the shown cursor lies in the zone; a write elsewhere leaves it alone, which
    // saves the flicker of hiding it for every row written.
    MouseHidden(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2)
        : wasShown_(mouse != nullptr && mouse->cursorVisible() &&
                    mouse->cursorInZone(x1, y1, x2, y2)) {
        if (wasShown_)
            mouse->hideCursor();
    }
    ~MouseHidden() {
        if (wasShown_)
            mouse->showCursor();
    }
    MouseHidden(const MouseHidden&) = delete;
    MouseHidden& operator=(const MouseHidden&) = delete;

  private:
    bool wasShown_;
};

}  // namespace tui
