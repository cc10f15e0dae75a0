#include <algorithm>

#include "tui/screen/mouse_hiding.h"
#include "tui/screen/replicate.h"
#include "tui/screen/screen.h"

namespace tui {

namespace {

// Widths of a rectangle; an inverted one (x1 > x2) has none.
uint8_t spanOf(uint8_t first, uint8_t last) {
    return first > last ? 0 : static_cast<uint8_t>(std::min(last - first + 1, 255));
}

}  // namespace

void Screen::writeGuarded(uint8_t x, uint8_t y, uint8_t attr, const rt::ShortString& text,
                          bool charsOnly) {
    const int column = int{x} + writer_->windowLeft() - 1;
    const int row = int{y} + writer_->windowTop() - 1;
    // The zone reaches one column past the text's last character, erring on the side of
    // hiding. No screen has cells beyond 255, so the zone is kept within 0..255.
    const auto clamp = [](int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); };
    const int lastColumn = std::min(column + text.length() - 1, int{writer_->windowRight()});
    // A text that passes the row's end runs on into the rows below it, where a one-row zone
    // would miss the cursor and the driver would later put back the cell it saved over the
    // text: then any cursor from this row down is hidden.
    const bool runsOn = lastColumn > width_;
    const MouseHidden hidden(runsOn ? 1 : clamp(column), clamp(row),
                             runsOn ? 255 : clamp(column + text.length()),
                             runsOn ? 255 : clamp(row));
    if (charsOnly)
        writer_->writeCharsAt(x, y, text);
    else
        writer_->writeAt(x, y, attr, text);
}

void Screen::writeAt(uint8_t x, uint8_t y, uint8_t attr, const rt::ShortString& text) {
    writeGuarded(x, y, attr, text, attr == 0);
}

void Screen::writeCharsAt(uint8_t x, uint8_t y, const rt::ShortString& text) {
    writeGuarded(x, y, 0, text, true);
}

void Screen::writeCentred(uint8_t x1, uint8_t x2, uint8_t y, uint8_t attr,
                          const rt::ShortString& text) {
    const int room = int{x2} - x1 + 1;
    const int length = text.length();
    if (length >= room) {
        writeAt(x1, y, attr, text);
        return;
    }
    writeAt(static_cast<uint8_t>(x1 + (room - length) / 2), y, attr, text);
}

void Screen::writeRight(uint8_t x, uint8_t y, uint8_t attr, const rt::ShortString& text) {
    const int start = std::max(int{x} - text.length() + 1, 1);
    writeAt(static_cast<uint8_t>(start), y, attr, text);
}

void Screen::fillAttr(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t attr) {
    const uint8_t count = spanOf(x1, x2);
    if (count == 0)
        return;
    const MouseHidden hidden;
    for (int row = y1; row <= y2; ++row)
        writer_->attrRun(x1, static_cast<uint8_t>(row), attr, count);
}

void Screen::fillBox(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t attr, char ch) {
    fillAttr(x1, y1, x2, y2, attr);
    const uint8_t count = spanOf(x1, x2);
    if (count == 0)
        return;
    const rt::ShortString line = replicate(count, ch);
    for (int row = y1; row <= y2; ++row)
        writeCharsAt(x1, static_cast<uint8_t>(row), line);
}

void Screen::clearScreen(uint8_t attr, char ch) {
    fillBox(1, 1, width_, depth_, attr, ch);
}

}  // namespace tui
