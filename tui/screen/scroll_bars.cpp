#include <algorithm>

#include "tui/screen/replicate.h"
#include "tui/screen/screen.h"
#include "tui/screen/scroll_bar_chars.h"

namespace tui {

ScrollBarChars* scrollBarChars = nullptr;

void ScrollBarChars::create() {
    upArrow = '\x18';
    downArrow = '\x19';
    leftArrow = '\x1B';
    rightArrow = '\x1A';
    thumb = '\x08';
    track = '\xB0';
}

bool thumbOffset(int32_t current, int32_t total, int span, int& offset) {
    if (current <= 0 || total < current || span <= 0)
        return false;
    // 64 bits: span times a large item number does not fit in 32.
    offset = static_cast<int>(int64_t{span} * current / total);
    if (current >= total)
        offset = span - 1;
    if (offset < 0 || current == 1)
        offset = 0;
    return true;
}

namespace {

rt::ShortString single(char ch) {
    return rt::ShortString(1, ch);
}

}  // namespace

void Screen::drawHScrollBar(uint8_t x1, uint8_t x2, uint8_t y, uint8_t attr, int32_t current,
                            int32_t total) {
    const ScrollBarChars& chars = *scrollBarChars;
    const int span = int{x2} - x1 - 1;
    writeAt(x1, y, attr, single(chars.leftArrow));
    writeAt(x2, y, attr, single(chars.rightArrow));
    writeAt(static_cast<uint8_t>(x1 + 1), y, attr,
            replicate(static_cast<uint8_t>(std::clamp(span, 0, 255)), chars.track));
    int offset = 0;
    if (thumbOffset(current, total, span, offset))
        writeAt(static_cast<uint8_t>(x1 + 1 + offset), y, attr, single(chars.thumb));
}

void Screen::drawVScrollBar(uint8_t x, uint8_t y1, uint8_t y2, uint8_t attr, int32_t current,
                            int32_t total) {
    const ScrollBarChars& chars = *scrollBarChars;
    writeAt(x, y1, attr, single(chars.upArrow));
    writeAt(x, y2, attr, single(chars.downArrow));
    for (int row = y1 + 1; row <= y2 - 1; ++row)
        writeAt(x, static_cast<uint8_t>(row), attr, single(chars.track));
    int offset = 0;
    if (thumbOffset(current, total, int{y2} - y1 - 1, offset))
        writeAt(x, static_cast<uint8_t>(y1 + 1 + offset), attr, single(chars.thumb));
}

}  // namespace tui
