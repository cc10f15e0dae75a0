#pragma once
#include <cstdint>

#include "runtime/short_string.h"
#include "tui/screen/cell_rect.h"
#include "tui/screen/screen_writer.h"

namespace tui {

// A text screen as a cell memory: either the display (the adapter's text memory) or a virtual
// screen (a heap block with the same layout, which it owns). Cell (x, y) lies
// 2 * (width * (y - 1) + (x - 1)) bytes from the start of the cells.
//
// Every write goes through the screen's writer and its writing window (see ScreenWriter); the
// operations here add the mouse rules: the mouse cursor is hidden while a write could run under
// it and shown again afterwards.
//
// Lifecycle: create (empty) -> open or grabDisplay (cells) -> writing and copying -> done.
// done gives back the cells and the writer, not the object: its owner does that.
class Screen {
  public:
    // An empty screen with a new writer; the console window becomes the whole display.
    Screen& create();
    // Width and depth 0: become the display (attr is ignored). Otherwise a virtual screen of
    // width x depth cells, spaces in attr, its window on over the whole screen and its cursor
    // at (1, 1) in the normal shape. Ends the program through screenError 1 when the heap has
    // no block for the cells.
    void open(uint8_t width, uint8_t depth, uint8_t attr);
    // Gives back the cells and the writer of a screen that is not the display.
    void done();

    uint8_t width() const { return width_; }
    uint8_t depth() const { return depth_; }
    uint8_t* cells() const { return cells_; }
    bool isVisible() const { return visible_; }
    ScreenWriter* writer() const { return writer_; }

    // The writing window (see ScreenWriter).
    void setWindow(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2);
    void resetWindow();
    bool suspendWindow();
    void resumeWindow();
    CellRect getWindow() const;
    bool windowOn() const;
    // On: writes use the screen's own cells even while a window is in force.
    void setAbsolute(bool on);

    // Cursor. On the display, cursorX, cursorY and gotoXY are the console cursor (relative to
    // the console window) and setCursorShape programs the adapter; on any other screen they
    // only read or store the screen's own values.
    uint8_t cellHeight() const;
    // The display's cursor position and shape (from the BIOS) into this screen.
    void readCursor();
    // Top and bottom scan line; both 0 hides the cursor.
    void setCursorShape(uint8_t top, uint8_t bottom);
    uint8_t cursorX() const;
    uint8_t cursorY() const;
    void gotoXY(uint8_t x, uint8_t y);
    uint8_t cursorTop() const { return cursorTop_; }
    uint8_t cursorBottom() const { return cursorBottom_; }
    // The normal underline cursor: the cell's last scan lines but one.
    void cursorOn();
    void cursorOff();

    // Writing texts and colours. Attribute 0 given to writeAt keeps the cells' colours.
    void writeAt(uint8_t x, uint8_t y, uint8_t attr, const rt::ShortString& text);
    void writeCharsAt(uint8_t x, uint8_t y, const rt::ShortString& text);
    // Centred between columns x1 and x2 (an odd blank column goes to the right); a text that
    // does not fit starts in x1.
    void writeCentred(uint8_t x1, uint8_t x2, uint8_t y, uint8_t attr, const rt::ShortString& text);
    // Ending in column x; a text longer than x starts in column 1.
    void writeRight(uint8_t x, uint8_t y, uint8_t attr, const rt::ShortString& text);
    void fillAttr(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t attr);
    void fillBox(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t attr, char ch);
    void clearScreen(uint8_t attr, char ch);

    // Boxes, frames and scroll bars. style: 0 spaces, 1-5 the frameSets, 6 a title-bar box,
    // any other value a frame of that character. The title may begin with placement codes
    // (titleCodes); leftMargin and rightMargin keep columns of the top edge free of it.
    void drawBox(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t leftMargin,
                 uint8_t rightMargin, uint8_t frameAttr, uint8_t titleAttr, uint8_t fillAttribute,
                 uint8_t style, bool filled, const rt::ShortString& title);
    void drawFrame(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t attr, uint8_t style);
    // Arrows at both ends, track between, and the thumb where item current of total lies.
    void drawHScrollBar(uint8_t x1, uint8_t x2, uint8_t y, uint8_t attr, int32_t current,
                        int32_t total);
    void drawVScrollBar(uint8_t x, uint8_t y1, uint8_t y2, uint8_t attr, int32_t current,
                        int32_t total);

    // Copies. readCells and writeCells go between any two addresses; the rest never read or
    // write outside this screen's cells or the display, cutting rectangles that reach beyond.
    void readCells(const void* source, void* destination, uint16_t count);
    void writeCells(const void* source, void* destination, uint16_t count);
    // This screen becomes a copy of the display: cells, cursor and writing window. Ends the
    // program through screenError 1 when the heap has no block for the cells.
    void grabDisplay();
    // The display becomes a copy of this screen: cells (as far as both reach), cursor and
    // writing window.
    void putOnDisplay();
    // The rectangle of this screen onto the display, top-left cell at (x, y).
    void putRect(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t x, uint8_t y);
    // The rectangle's cells into a buffer of (x2 - x1 + 1) * (y2 - y1 + 1) cells, row after
    // row, and back. Cells of the rectangle outside the screen are neither read nor written;
    // their places in the buffer are skipped.
    void saveRect(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, void* buffer);
    void restoreRect(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, const void* buffer);

  private:
    void useDesqviewBuffer();
    void resetCursor();
    // The writer writes into this screen's cells, width and depth from now on.
    void targetWriterAtCells();
    void releaseCells();
    void writeGuarded(uint8_t x, uint8_t y, uint8_t attr, const rt::ShortString& text,
                      bool charsOnly);

    uint8_t width_ = 0;
    uint8_t depth_ = 0;
    uint8_t* cells_ = nullptr;
    uint8_t cursorX_ = 1;
    uint8_t cursorY_ = 1;
    uint8_t cursorTop_ = 0;
    uint8_t cursorBottom_ = 0;
    ScreenWriter* writer_ = nullptr;
    bool visible_ = false;
};

// The display, made by startScreen; lives until the program ends.
extern Screen* screen;

}  // namespace tui
