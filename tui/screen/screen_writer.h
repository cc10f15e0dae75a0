#pragma once
#include <cstdint>

#include "runtime/short_string.h"
#include "tui/screen/cell_primitives.h"
#include "tui/screen/cell_rect.h"

namespace tui {

// Every cell write of a Screen goes through its writer, which knows the memory it writes into
// and the writing window. In window mode (a window in force and absolute off) coordinates are
// relative to the window's top-left cell, texts are cut at its right edge and rows below it are
// not written; in absolute mode coordinates are the memory's own cells and a text runs on into
// the next row. Neither mode writes outside the memory. The writer knows nothing of the mouse.
//
// The console functions (writeText to whereY) and the console window are shared by all writers:
// there is one console.
class ScreenWriter {
  public:
    // Target none, window reset values unset, window off, absolute off.
    void create();

    // The virtual operations, in slot order.
    virtual void writeAt(uint8_t x, uint8_t y, uint8_t attr, const rt::ShortString& text);
    virtual void writeCharsAt(uint8_t x, uint8_t y, const rt::ShortString& text);
    // At the console cursor, in the console's colour.
    virtual void writeText(const rt::ShortString& text);
    virtual void writeLine(const rt::ShortString& text);
    // The console cursor, relative to the console window.
    virtual void gotoXY(uint8_t x, uint8_t y);
    virtual uint8_t whereX();
    virtual uint8_t whereY();
    // Sets the console window to the same rectangle (which the console ignores if it is
    // invalid) and stores it unchecked; the window is then in force.
    virtual void setWindow(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2);
    // The console window and the stored one become the whole display; no window in force.
    virtual void resetWindow();
    virtual void attrRun(uint8_t x, uint8_t y, uint8_t attr, uint8_t count);
    // count cells between any two addresses; the first suits copies out of the display, the
    // second copies into it (see snowCheck).
    virtual void readCells(const void* source, void* destination, uint16_t count);
    virtual void writeCells(const void* source, void* destination, uint16_t count);
    // Every cell of the stored window rectangle, whether or not it is in force.
    virtual void clearWindow(uint8_t attr, char ch);
    // Ends the writer; its owner gives back its memory.
    virtual void done();

    // The memory written from now on: its address, row length and the number of cells in it.
    void setTarget(uint8_t* address, uint8_t rowLength, uint32_t cellCount);
    // Takes the window out of force for a while: the console window becomes the whole display
    // and the console cursor is saved (one saved position for all writers). False, and nothing
    // changes, when no window is in force. The stored window stays.
    bool suspendWindow();
    // Puts the stored window back in force and the console cursor on the saved position.
    void resumeWindow();
    CellRect getWindow() const { return {winX1_, winY1_, winX2_, winY2_}; }
    bool windowOn() const { return windowOn_; }
    void setAbsolute(bool on) { absolute_ = on; }
    // The window's left column and top row in window mode; 1 in absolute mode.
    uint8_t windowLeft() const { return windowMode() ? winX1_ : 1; }
    uint8_t windowTop() const { return windowMode() ? winY1_ : 1; }
    // The column at which a text is cut: the window's right edge in window mode; in absolute
    // mode nothing cuts it (it runs on into the next row).
    uint8_t windowRight() const { return windowMode() ? winX2_ : 255; }

  private:
    bool windowMode() const { return windowOn_ && !absolute_; }
    CellMemory memory() const { return {cells_, width_, cellCount_}; }
    // In window mode: the part of the text that fits before the window's right edge, and
    // whether the row lies in the window at all.
    bool clipToWindow(uint8_t x, uint8_t y, const rt::ShortString& text,
                      rt::ShortString& visible) const;
    void storeWindow(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2);

    uint8_t width_ = 0;
    uint8_t* cells_ = nullptr;
    uint8_t winX1_ = 0;
    uint8_t winY1_ = 0;
    uint8_t winX2_ = 0;
    uint8_t winY2_ = 0;
    bool windowOn_ = false;
    bool absolute_ = false;
    uint32_t cellCount_ = 0;
};

// The console cursor that suspendWindow saves starts at (1, 1) with each program.
void resetSavedConsoleCursor();

}  // namespace tui
