#pragma once
#include <cstdint>

#include "tui/input/input_codes.h"
#include "tui/window/window.h"

namespace tui {

class Screen;

// A window that can be moved inside a boundary: with the move key from the keyboard (arrow
// keys step, Enter or Esc ends) or by dragging its top border with the left button. A click on
// the close icon removes it.
class MovableWindow : public Window {
  public:
    // Window's init; the look defaults' move key; the whole display as the boundary.
    MovableWindow& init();

    void setBoundary(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) override;
    // The move key starts a keyboard move (the code stays); a left click on the top border
    // closes the window (on the close icon: winClosed) or drags it (winMoved).
    void handleEvent(InputCode& code, uint8_t& column, uint8_t& row) override;

    // Modal: returns when the drag (started at column, row) or the keyboard move has ended.
    // Too little memory for the move's copies: nothing happens.
    void move(bool byMouse, uint8_t column, uint8_t row);

    CellArea boundary() const { return {boundaryX1_, boundaryY1_, boundaryX2_, boundaryY2_}; }
    InputCode moveKey() const { return moveKey_; }

  protected:
    // The tests of handleEvent this class knows; true when one of them took the code.
    bool handleFrameEvent(InputCode& code, uint8_t& column, uint8_t& row);

  private:
    struct MoveState;
    bool beginMove(MoveState& s);
    // One step of dx columns and dy rows, as far as the boundary allows.
    void moveStep(MoveState& s, int dx, int dy);
    void endMove(MoveState& s);

    int8_t boundaryX1_, boundaryY1_, boundaryX2_, boundaryY2_;
    InputCode moveKey_;
};

}  // namespace tui
