#include "tui/screen/screen_writer.h"

#include "runtime/console.h"
#include "tui/look/display_info.h"
#include "tui/screen/replicate.h"

namespace tui {

namespace {

uint8_t savedCursorX = 1;
uint8_t savedCursorY = 1;

void wholeDisplayAsConsoleWindow() {
    rt::window(1, 1, displayInfo->getColumns(), displayInfo->getRows());
}

}  // namespace

void resetSavedConsoleCursor() {
    savedCursorX = 1;
    savedCursorY = 1;
}

void ScreenWriter::create() {
    width_ = 0;
    cells_ = nullptr;
    cellCount_ = 0;
    storeWindow(0, 0, 0, 0);
    windowOn_ = false;
    absolute_ = false;
}

bool ScreenWriter::clipToWindow(uint8_t x, uint8_t y, const rt::ShortString& text,
                                rt::ShortString& visible) const {
    if (int{y} + winY1_ - 1 > winY2_)
        return false;
    const int room = int{winX2_} - (int{x} - 1) - (int{winX1_} - 1);
    visible = room <= 0 ? rt::ShortString() : text.substr(0, static_cast<size_t>(room));
    return true;
}

void ScreenWriter::writeAt(uint8_t x, uint8_t y, uint8_t attr, const rt::ShortString& text) {
    if (!windowMode()) {
        putText(memory(), x, y, attr, text);
        return;
    }
    rt::ShortString visible;
    if (clipToWindow(x, y, text, visible))
        putText(memory(), static_cast<uint8_t>(x + winX1_ - 1),
                static_cast<uint8_t>(y + winY1_ - 1), attr, visible);
}

void ScreenWriter::writeCharsAt(uint8_t x, uint8_t y, const rt::ShortString& text) {
    if (!windowMode()) {
        putChars(memory(), x, y, text);
        return;
    }
    rt::ShortString visible;
    if (clipToWindow(x, y, text, visible))
        putChars(memory(), static_cast<uint8_t>(x + winX1_ - 1),
                 static_cast<uint8_t>(y + winY1_ - 1), visible);
}

void ScreenWriter::writeText(const rt::ShortString& text) {
    rt::write(text.view());
}

void ScreenWriter::writeLine(const rt::ShortString& text) {
    rt::writeLn(text.view());
}

void ScreenWriter::gotoXY(uint8_t x, uint8_t y) {
    rt::gotoXY(x, y);
}

uint8_t ScreenWriter::whereX() {
    return rt::whereX();
}

uint8_t ScreenWriter::whereY() {
    return rt::whereY();
}

void ScreenWriter::setWindow(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) {
    rt::window(x1, y1, x2, y2);
    storeWindow(x1, y1, x2, y2);
    windowOn_ = true;
}

void ScreenWriter::resetWindow() {
    wholeDisplayAsConsoleWindow();
    storeWindow(1, 1, displayInfo->getColumns(), displayInfo->getRows());
    windowOn_ = false;
}

void ScreenWriter::attrRun(uint8_t x, uint8_t y, uint8_t attr, uint8_t count) {
    if (!windowMode()) {
        putAttr(memory(), x, y, attr, count);
        return;
    }
    const int column = int{x} + winX1_ - 1;
    const int row = int{y} + winY1_ - 1;
    if (column > winX2_ || row > winY2_)
        return;
    if (column + count > winX2_)
        count = static_cast<uint8_t>(winX2_ - column + 1);
    putAttr(memory(), static_cast<uint8_t>(column), static_cast<uint8_t>(row), attr, count);
}

void ScreenWriter::readCells(const void* source, void* destination, uint16_t count) {
    copyCellsReadSynced(source, destination, count);
}

void ScreenWriter::writeCells(const void* source, void* destination, uint16_t count) {
    copyCellsWriteSynced(source, destination, count);
}

void ScreenWriter::clearWindow(uint8_t attr, char ch) {
    if (winX2_ < winX1_)
        return;
    const auto rowWidth = static_cast<uint8_t>(winX2_ - winX1_ + 1);
    const rt::ShortString row = replicate(rowWidth, ch);
    for (int y = winY1_; y <= winY2_; ++y) {
        putAttr(memory(), winX1_, static_cast<uint8_t>(y), attr, rowWidth);
        putChars(memory(), winX1_, static_cast<uint8_t>(y), row);
    }
}

void ScreenWriter::done() {}

void ScreenWriter::setTarget(uint8_t* address, uint8_t rowLength, uint32_t cellCount) {
    cells_ = address;
    width_ = rowLength;
    cellCount_ = address == nullptr ? 0 : cellCount;
}

bool ScreenWriter::suspendWindow() {
    if (!windowOn_)
        return false;
    windowOn_ = false;
    savedCursorX = whereX();
    savedCursorY = whereY();
    wholeDisplayAsConsoleWindow();
    return true;
}

void ScreenWriter::resumeWindow() {
    windowOn_ = true;
    rt::window(winX1_, winY1_, winX2_, winY2_);
    gotoXY(savedCursorX, savedCursorY);
}

void ScreenWriter::storeWindow(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) {
    winX1_ = x1;
    winY1_ = y1;
    winX2_ = x2;
    winY2_ = y2;
}

}  // namespace tui
