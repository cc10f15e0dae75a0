// Moving a window: the display without the window is kept in a background copy, the window's
// own image is carried from place to place, and each step repaints from the copy what the
// window no longer covers. The shadow is lifted for the move and drawn again at its end.

#include "runtime/heap.h"
#include "tui/input/key_input.h"
#include "tui/input/mouse.h"
#include "tui/look/display_info.h"
#include "tui/screen/cell_primitives.h"
#include "tui/screen/screen.h"
#include "tui/screen/shadow_style.h"
#include "tui/window/movable_window.h"

namespace tui {

namespace {

// A keyboard move reads one arrow key as one step from this cell.
constexpr uint8_t keyboardReference = 20;

struct Cell {
    int column, row;
    friend bool operator==(const Cell&, const Cell&) = default;
};

// Every cell of `area` outside `keep`, row by row, from the block to the display.
void repaintAround(const CellBlock& from, const CellArea& area, const CellArea& keep) {
    for (int y = area.y1; y <= area.y2; ++y) {
        const CellArea row{area.x1, y, area.x2, y};
        if (y < keep.y1 || y > keep.y2) {
            copyCells(from, displayBlock(), row);
            continue;
        }
        copyCells(from, displayBlock(), {area.x1, y, std::min(area.x2, keep.x1 - 1), y});
        copyCells(from, displayBlock(), {std::max(area.x1, keep.x2 + 1), y, area.x2, y});
    }
}

void hideMouse() {
    if (mouse != nullptr)
        mouse->hideCursor();
}

void showMouse() {
    if (mouse != nullptr)
        mouse->showCursor();
}

// The arrow keys step one cell away from the reference; anything else stays on it.
Cell keyboardStep(InputCode code) {
    Cell c{keyboardReference, keyboardReference};
    switch (code) {
        case keyUp:
            --c.row;
            break;
        case keyDown:
            ++c.row;
            break;
        case keyLeft:
            --c.column;
            break;
        case keyRight:
            ++c.column;
            break;
        default:
            break;
    }
    return c;
}

}  // namespace

struct MovableWindow::MoveState {
    bool mouseWasShown = false;
    uint8_t cursorX = 1, cursorY = 1, cursorTop = 0, cursorBottom = 0;
    Screen* background = nullptr;  // the display as it would look without the window
    uint8_t* image = nullptr;      // the window's own cells, frame included
    uint32_t imageSize = 0;

    CellBlock backgroundBlock() const { return {background->cells(), displayArea()}; }
};

void MovableWindow::move(bool byMouse, uint8_t column, uint8_t row) {
    MoveState s;
    if (!beginMove(s))
        return;
    Cell reference{column, row};
    for (;;) {
        Cell next = reference;
        InputCode code = 0;
        if (byMouse) {
            showMouse();
            bool left = false, middle = false, right = false;
            uint8_t c = 1, r = 1;
            if (mouse != nullptr)
                mouse->status(left, middle, right, c, r);
            if (!left)
                break;
            next = {c, r};
        } else {
            reference = {keyboardReference, keyboardReference};
            keyInput->readInput();
            code = keyInput->lastKey();
            next = keyboardStep(code);
        }
        if (next != reference)
            moveStep(s, next.column - reference.column, next.row - reference.row);
        // Also when the boundary held the window back, so it does not catch up with the
        // pointer later.
        reference = next;
        if (!byMouse && (code == keyEnter || code == keyEsc))
            break;
    }
    endMove(s);
}

bool MovableWindow::beginMove(MoveState& s) {
    const CellArea window = rectangle();
    const uint32_t displayBytes =
        cellMemoryBytes(displayInfo->getColumns(), displayInfo->getRows());
    // The copy's object and writer are small, but they come out of the same memory.
    const uint32_t objects = sizeof(Screen) + sizeof(ScreenWriter);
    if (rt::maxAvail() < displayBytes + window.bytes() + objects)
        return false;

    screen->readCursor();
    s.cursorX = screen->cursorX();
    s.cursorY = screen->cursorY();
    s.cursorTop = screen->cursorTop();
    s.cursorBottom = screen->cursorBottom();
    screen->cursorOff();

    s.background = rt::make<Screen>();
    s.background->create();
    s.mouseWasShown = mouse != nullptr && mouse->cursorVisible();
    hideMouse();
    s.background->grabDisplay();
    copyCells(savedBlock(), s.backgroundBlock(), outerArea());

    s.imageSize = std::max(window.bytes(), uint32_t{bytesPerCell});
    s.image = static_cast<uint8_t*>(rt::getMem(s.imageSize));
    copyCells(displayBlock(), {s.image, window}, window);

    // Lift the shadow: the outer area outside the window, back from the copy.
    repaintAround(s.backgroundBlock(), outerArea(), window);
    return true;
}

void MovableWindow::moveStep(MoveState& s, int dx, int dy) {
    const CellArea old = outerArea();
    CellArea r = rectangle();
    if (dx == 0 || r.x1 + dx < boundaryX1_ || r.x2 + dx > boundaryX2_)
        dx = 0;
    if (dy == 0 || r.y1 + dy < boundaryY1_ || r.y2 + dy > boundaryY2_)
        dy = 0;
    r = {r.x1 + dx, r.y1 + dy, r.x2 + dx, r.y2 + dy};
    setRectangle(r);
    computeOuterArea();
    hideMouse();
    copyCells({s.image, r}, displayBlock(), r);
    repaintAround(s.backgroundBlock(), old, r);
}

void MovableWindow::endMove(MoveState& s) {
    hideMouse();
    const bool windowWasOn = screen->suspendWindow();
    drawShadow(box(), *shadowStyle);
    if (windowWasOn)
        screen->resumeWindow();
    if (s.mouseWasShown)
        showMouse();

    // What really lies under the new place, for a later remove.
    releaseBackground();
    savedSize_ = std::max(outerArea().bytes(), uint32_t{bytesPerCell});
    savedBackground_ = static_cast<uint8_t*>(rt::getMem(savedSize_));
    copyCells(s.backgroundBlock(), savedBlock(), outerArea());

    useInterior();
    screen->gotoXY(s.cursorX, s.cursorY);
    screen->setCursorShape(s.cursorTop, s.cursorBottom);

    s.background->done();
    rt::dispose(s.background);
    rt::freeMem(s.image, s.imageSize);
}

}  // namespace tui
