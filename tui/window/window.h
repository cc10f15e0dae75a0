#pragma once
#include <cstdint>

#include "tui/input/input_codes.h"
#include "tui/screen/cell_rect.h"
#include "tui/window/cell_area.h"

namespace tui {

class Screen;

// A framed rectangle of the display with a close icon in its top border. Drawing it saves
// everything it is about to cover (the cells under it and its shadow, the text cursor's place
// and shape, the display's writing window); removing it puts all of that back, so a window
// opens over any screen and closes without a trace. While it is shown, text written to the
// display goes into its interior.
//
// Lifecycle: init (not shown) -> draw (shown) -> remove or done (not shown). done does not
// free the object: its owner does.
class Window {
  public:
    // The close icon's middle cell lies this far right of the window's left edge.
    static constexpr int closeIconOffset = 3;

    // 10, 5, 70, 20 in frame style 1 with the look defaults' colours; not shown.
    Window& init();
    virtual ~Window() = default;

    // The virtual operations, in slot order. A plain window has no boundary and consumes no
    // input: the first two do nothing here.
    virtual void setBoundary(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2);
    virtual void handleEvent(InputCode& code, uint8_t& column, uint8_t& row);
    virtual void draw();
    // Removes a shown window and gives back its saved cells.
    virtual void done();

    // Stored as given; nothing is drawn or checked.
    void setPosition(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t style);
    // Each non-zero attribute replaces its colour; 0 keeps it.
    void setColours(uint8_t border, uint8_t body, uint8_t title, uint8_t icons);
    uint8_t frameStyle() const { return frameStyle_; }
    // Puts back what the window covered: cells, writing window, cursor, mouse cursor.
    void remove();

    bool isShown() const { return savedBackground_ != nullptr; }
    CellArea rectangle() const { return {x1_, y1_, x2_, y2_}; }
    CellArea outerArea() const { return {outerX1_, outerY1_, outerX2_, outerY2_}; }
    uint8_t borderColour() const { return borderColour_; }
    uint8_t bodyColour() const { return bodyColour_; }
    uint8_t titleColour() const { return titleColour_; }
    uint8_t iconColour() const { return iconColour_; }

  protected:
    // Styles 1 to 5 are the frame sets; a window draws no other.
    static bool isFrameStyle(uint8_t style) { return style >= 1 && style <= 5; }

    // The window and its shadow, clipped to the display, by the global shadow style.
    void computeOuterArea();
    // The display's cells under the outer area into a fresh block, and the cursor and the
    // writing window as they are.
    void saveBackground();
    // Gives the saved block back, if there is one.
    void releaseBackground();
    // Shadow, frame, body and close icon; then the interior becomes the writing window.
    void drawDecoration();
    void useInterior();
    // Frame, body and close icon of a window at r on a screen.
    void drawFrameOn(Screen& target, const CellArea& r) const;
    void drawClippedFrame(const CellArea& r) const;
    CellBlock savedBlock() const { return {savedBackground_, outerArea()}; }
    // The rectangle in the display's unsigned cells, edges off the top or left as cell 0.
    CellRect box() const;
    void setRectangle(const CellArea& r);
    void setOuterArea(const CellArea& a);

    // The fields, in this order.
    int8_t x1_, y1_, x2_, y2_;
    int8_t outerX1_, outerY1_, outerX2_, outerY2_;
    uint8_t* savedBackground_;
    uint32_t savedSize_;
    uint8_t borderColour_, titleColour_, bodyColour_, iconColour_;
    uint8_t frameStyle_;
    uint8_t cursorColumn_, cursorRow_;
    uint8_t cursorTop_, cursorBottom_;
    CellRect savedWritingWindow_;
    bool writingWindowWasOn_;
    bool mouseShownBefore_;
};

}  // namespace tui
