#pragma once
#include <cstdint>

#include "tui/window/movable_window.h"

namespace tui {

// A movable window with a vertical scroll bar in its right border and a horizontal one in its
// bottom border. It draws them when asked and turns left clicks on them into scroll-bar codes:
// the arrows give vbarUp, vbarDown, hbarLeft and hbarRight; a track cell gives vbarAt or hbarAt
// with the column set to the cell's position in the track (1 next to the first arrow) and the
// row to the track's length.
class ScrollWindow : public MovableWindow {
  public:
    // MovableWindow's init; both bars off.
    ScrollWindow& init();

    void handleEvent(InputCode& code, uint8_t& column, uint8_t& row) override;

    // Nothing is drawn.
    void setScrollBars(bool vertical, bool horizontal);
    // The bar with its thumb where item current of total lies; only in frame styles 1 to 5 and
    // when that bar is on. The writing window and the cursor stay as they were.
    void drawHorizontalBar(int32_t current, int32_t total);
    void drawVerticalBar(int32_t current, int32_t total);

    bool verticalBarOn() const { return verticalBar_; }
    bool horizontalBarOn() const { return horizontalBar_; }

  private:
    bool barsDrawn() const;
    void verticalBarClick(InputCode& code, uint8_t& column, uint8_t& row) const;
    void horizontalBarClick(InputCode& code, uint8_t& column, uint8_t& row) const;

    bool verticalBar_;
    bool horizontalBar_;
};

}  // namespace tui
