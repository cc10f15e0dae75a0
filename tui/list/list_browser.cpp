#include "tui/list/list_browser.h"

#include "runtime/heap.h"
#include "tui/input/key_input.h"
#include "tui/input/mouse.h"
#include "tui/look/display_info.h"
#include "tui/look/look_defaults.h"
#include "tui/look/module_error.h"
#include "tui/screen/screen.h"
#include "tui/text/string_utils.h"
#include "tui/window/scroll_window.h"

namespace tui {

namespace {
constexpr uint8_t noListError = 1;
// Where End needs the extent of an empty list's widest line.
constexpr int32_t unknownWidth = 255;
// Frame styles without the usual one-cell frame.
constexpr uint8_t noFrame = 0, titleBarFrame = 6;
}  // namespace

void reportListError(uint8_t code) {
    reportModuleError("vozUVOZ error: ", code == noListError
                                             ? "A list Must be assigned before calling SHOW or GO"
                                             : "Unknown Error");
}

void ListBrowser::init() {
    window = rt::make<ScrollWindow>();
    window->init();
    window->setScrollBars(true, true);
    topLine = 1;
    lineCount = 1;
    shown = false;
    listAssigned = false;
    visibleRows = 0;
    leftColumn = 1;
    widestLine = 80;
    visibleColumns = 0;
}

rt::ShortString ListBrowser::lineText(int32_t, int32_t, int32_t) {
    return {};
}

void ListBrowser::done() {
    if (window == nullptr)
        return;
    window->done();
    rt::dispose(window);
    window = nullptr;
}

void ListBrowser::computeViewSize() {
    const CellArea r = window->rectangle();
    const uint8_t style = window->frameStyle();
    const int height = r.y2 - r.y1 + 1, width = r.x2 - r.x1 + 1;
    if (style == noFrame)
        visibleRows = static_cast<int16_t>(height);
    else if (style == titleBarFrame)
        visibleRows = static_cast<int16_t>(height - 4);
    else
        visibleRows = static_cast<int16_t>(height - 2);
    const bool frameless = style == noFrame || style == titleBarFrame;
    visibleColumns = toCell(frameless ? width : width - 2);
}

void ListBrowser::drawRow(int16_t r) {
    const int32_t i = topLine + r - 1;
    rt::ShortString text;
    if (i <= lineCount)
        text = lineText(i, leftColumn, leftColumn + visibleColumns - 1);
    screen->writeCharsAt(1, toCell(r), justifyLeft(text, visibleColumns, ' '));
}

void ListBrowser::drawAll() {
    for (int16_t r = 1; r <= visibleRows; ++r)
        drawRow(r);
}

void ListBrowser::Show() {
    if (!listAssigned)
        reportListError(noListError);
    if (shown)
        return;
    window->draw();
    computeViewSize();
    drawAll();
    shown = true;
}

void ListBrowser::Go() {
    const bool mouseWasVisible = mouse != nullptr && mouse->cursorVisible();
    const bool keepCursor = displayInfo->isColourDisplay();
    uint8_t cursorX = 1, cursorY = 1, cursorTop = 0, cursorBottom = 0;
    if (keepCursor) {
        screen->readCursor();
        cursorX = screen->cursorX();
        cursorY = screen->cursorY();
        cursorTop = screen->cursorTop();
        cursorBottom = screen->cursorBottom();
        screen->cursorOff();
    }
    Show();
    for (;;) {
        window->drawHorizontalBar(leftColumn, widestLine);
        window->drawVerticalBar(topLine, lineCount);
        InputCode code = keyInput->getKey();
        uint8_t column = keyInput->lastMouseColumn();
        uint8_t row = keyInput->lastMouseRow();
        window->handleEvent(code, column, row);
        if (code == lookDefaults->getFinishKey() || code == lookDefaults->getEscapeKey())
            break;
        if (!actOn(code, column, row))
            break;
    }
    if (mouse != nullptr) {
        if (mouseWasVisible)
            mouse->showCursor();
        else
            mouse->hideCursor();
    }
    if (keepCursor) {
        screen->gotoXY(cursorX, cursorY);
        screen->setCursorShape(cursorTop, cursorBottom);
    }
}

bool ListBrowser::actOn(InputCode code, uint8_t column, uint8_t row) {
    switch (code) {
        case winClosed:
            return false;
        case keyUp:
        case vbarUp:
            lineUp();
            break;
        case keyDown:
        case vbarDown:
            lineDown();
            break;
        case keyLeft:
        case hbarLeft:
            columnLeft();
            break;
        case keyRight:
        case hbarRight:
            columnRight();
            break;
        case keyPgDn:
            pageDown();
            break;
        case keyPgUp:
            pageUp();
            break;
        case keyEnd:
            toLastColumns();
            break;
        case keyHome:
            toFirstColumn();
            break;
        case keyCtrlPgUp:
            toFirstLine();
            break;
        case keyCtrlPgDn:
            toLastLine();
            break;
        case vbarAt:
            jumpVertical(column, row);
            break;
        case hbarAt:
            jumpHorizontal(column, row);
            break;
        default:
            break;
    }
    return true;
}

void ListBrowser::setTopLine(int32_t line) {
    topLine = line;
    drawAll();
}

void ListBrowser::setLeftColumn(int32_t column) {
    leftColumn = column;
    drawAll();
}

void ListBrowser::lineUp() {
    if (topLine > 1)
        setTopLine(topLine - 1);
}

void ListBrowser::lineDown() {
    if (topLine < lineCount)
        setTopLine(topLine + 1);
}

void ListBrowser::columnLeft() {
    if (leftColumn > 1)
        setLeftColumn(leftColumn - 1);
}

void ListBrowser::columnRight() {
    if (widestLine == 0 || leftColumn < widestLine)
        setLeftColumn(leftColumn + 1);
}

void ListBrowser::pageDown() {
    if (topLine + visibleRows - 1 < lineCount)
        setTopLine(topLine + visibleRows);
}

void ListBrowser::pageUp() {
    if (topLine > 1)
        setTopLine(std::max(topLine - visibleRows, int32_t{1}));
}

void ListBrowser::toLastColumns() {
    const int32_t width = widestLine == 0 ? unknownWidth : widestLine;
    const int32_t column = width - (visibleColumns - 1);
    if (column > leftColumn)
        setLeftColumn(column);
}

void ListBrowser::toFirstColumn() {
    if (leftColumn > 1)
        setLeftColumn(1);
}

void ListBrowser::toFirstLine() {
    if (topLine != 1)
        setTopLine(1);
}

void ListBrowser::toLastLine() {
    // Also on a list shorter than the view: the last line goes to the last row and the rows
    // above the first line stay empty (the top line becomes 0 or less).
    if (topLine - 1 + visibleRows != lineCount)
        setTopLine(lineCount + 1 - visibleRows);
}

namespace {

// The item a click at position p of an n-cell track stands for, out of `total`. The product
// is formed in 64 bits; it equals the 32-bit one for every list that fits in memory.
int32_t trackItem(uint8_t p, uint8_t n, int32_t total) {
    if (p == 1)
        return 1;
    if (p == n)
        return total;
    return static_cast<int32_t>(int64_t{total} * p / n);
}

}  // namespace

void ListBrowser::jumpVertical(uint8_t p, uint8_t n) {
    const int32_t line = trackItem(p, n, lineCount);
    if (line != topLine)
        setTopLine(line);
}

void ListBrowser::jumpHorizontal(uint8_t p, uint8_t n) {
    const int32_t column = trackItem(p, n, widestLine);
    if (column != leftColumn)
        setLeftColumn(column);
}

}  // namespace tui
