#pragma once
#include <cstdint>

#include "runtime/short_string.h"
#include "tui/input/input_codes.h"

namespace tui {

class ScrollWindow;

// Shows numbered lines of text in a framed window and scrolls through them with the keys and
// the window's scroll bars until a finishing key or the close icon ends it. There is no
// selection: it is a pure viewer. It knows only line numbers and columns and asks lineText
// for the text of a line.
//
// Lifecycle: init -> (the caller places and colours `window`) -> Go (the first Show draws) ->
// done, which takes the window off the screen and frees it. The browser object itself
// belongs to its caller.
class ListBrowser {
  public:
    // A new scroll window with both bars on; the top line and left column 1, 1 line, widest
    // line 80, nothing shown.
    void init();
    virtual ~ListBrowser() = default;

    // The virtual operations, in slot order.
    // The text of a line between two columns (1-based, inclusive).
    virtual rt::ShortString lineText(int32_t index, int32_t first, int32_t last);
    virtual void done();

    // Draws the window and the rows, once. Without a list the program ends.
    void Show();
    // Show, then reads and acts on input until the finish key, the escape key or the close
    // icon. The window stays on the screen.
    void Go();

    // The window the browser draws in; the browser made it and owns it.
    ScrollWindow* window;

    int32_t getTopLine() const { return topLine; }
    int32_t getLineCount() const { return lineCount; }
    int32_t getLeftColumn() const { return leftColumn; }
    int32_t getWidestLine() const { return widestLine; }
    int16_t getVisibleRows() const { return visibleRows; }
    uint8_t getVisibleColumns() const { return visibleColumns; }
    bool isShown() const { return shown; }

  protected:
    // The rows and columns inside the window's frame.
    void computeViewSize();
    // Row r (from 1) of the writing window: characters only, so the rows keep the body colour.
    void drawRow(int16_t r);
    void drawAll();
    // Acts on one code of the loop; false when it ends the loop.
    bool actOn(InputCode code, uint8_t column, uint8_t row);

    // Each moves the view if it can and redraws the rows when it did.
    void lineUp();
    void lineDown();
    void columnLeft();
    void columnRight();
    void pageDown();
    void pageUp();
    void toLastColumns();
    void toFirstColumn();
    void toFirstLine();
    void toLastLine();
    // A click at position p of a track of n cells: the first cell is the first line (column),
    // the last the last, the others in proportion.
    void jumpVertical(uint8_t p, uint8_t n);
    void jumpHorizontal(uint8_t p, uint8_t n);
    void setTopLine(int32_t line);
    void setLeftColumn(int32_t column);

    // The fields, in this order (window above).
    int32_t topLine;
    int32_t lineCount;
    bool shown;
    bool listAssigned;
    int16_t visibleRows;
    int32_t leftColumn;
    // The longest line's length; 0 stands for 255 where End needs an extent.
    int32_t widestLine;
    uint8_t visibleColumns;
};

// Prints "vozUVOZ error: " and the message on the console and ends the program with exit
// code 1. Code 1: no list was assigned before Show or Go.
[[noreturn]] void reportListError(uint8_t code);

}  // namespace tui
