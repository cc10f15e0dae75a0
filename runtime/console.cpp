#include "runtime/console.h"

#include <cstring>

#include "runtime/bios_data.h"
#include "runtime/system.h"

namespace rt {

namespace {

// BIOS data area fields the console reads at start-up (linear addresses).

// Absolute cells here are 0-based; the public operations speak 1-based and window-relative.
struct Console {
    uint64_t startedOn = 0;  // serial of the machine the console was started on
    uint16_t videoSegment = 0xB800;
    uint8_t columns = 80, rows = 25;
    uint8_t attr = 0x07;
    uint8_t left = 0, top = 0, right = 79, bottom = 24;  // the window, inclusive
    // What the console last put into the BIOS; a machine without a video BIOS leaves the
    // registers of a cursor query as they were, so the console then goes on with this.
    uint8_t cursorX = 0, cursorY = 0;
    uint8_t pendingScanCode = 0;  // second half of an extended key
};

Console console;

uint8_t activePage() {
    return biosByte(bios_data::activePage);
}

// The console starts itself on a machine it has not seen yet, so that a report or a stray
// write works even before the program's start-up ran.
Console& started() {
    if (console.startedOn != pcIdentity())
        consoleStart();
    return console;
}

void readCursor(Console& c) {
    Registers r;
    r.setAh(0x03);
    r.setBh(activePage());
    r.setDh(c.cursorY);
    r.setDl(c.cursorX);
    intr(0x10, r);
    c.cursorX = r.dl();
    c.cursorY = r.dh();
}

void setCursor(Console& c, uint8_t x, uint8_t y) {
    c.cursorX = x;
    c.cursorY = y;
    Registers r;
    r.setAh(0x02);
    r.setBh(activePage());
    r.setDh(y);
    r.setDl(x);
    intr(0x10, r);
}

uint8_t* cell(const Console& c, int x, int y) {
    const uint32_t offset = biosWord(bios_data::pageStart) +
                            2u * (static_cast<uint32_t>(y) * c.columns + static_cast<uint32_t>(x));
    // Whole page offsets stay far inside the address space (at most 255 x 255 cells).
    return realPtr(c.videoSegment, 0) + offset;
}

void fillRow(const Console& c, int y, int fromX, int toX) {
    uint8_t* p = cell(c, fromX, y);
    for (int x = fromX; x <= toX; ++x) {
        *p++ = ' ';
        *p++ = c.attr;
    }
}

void scrollWindowUp(const Console& c) {
    const auto rowBytes = static_cast<size_t>(2 * (c.right - c.left + 1));
    for (int y = c.top; y < c.bottom; ++y)
        std::memmove(cell(c, c.left, y), cell(c, c.left, y + 1), rowBytes);
    fillRow(c, c.bottom, c.left, c.right);
}

template <class T>
T clampTo(T v, T low, T high) {
    return v < low ? low : (v > high ? high : v);
}

void writeText(std::string_view text, bool lineEnd) {
    Console& c = started();
    readCursor(c);
    // A cursor moved outside the window by someone else is taken back into it, so writing
    // never leaves the window (nor the video memory).
    int x = clampTo<int>(c.cursorX, c.left, c.right);
    int y = clampTo<int>(c.cursorY, c.top, c.bottom);
    auto put = [&](uint8_t ch) {
        switch (ch) {
            case 7:  // the bell: this machine has no speaker
                break;
            case 8:
                if (x > c.left)
                    --x;
                break;
            case 10:
                ++y;
                break;
            case 13:
                x = c.left;
                break;
            default: {
                uint8_t* p = cell(c, x, y);
                p[0] = ch;
                p[1] = c.attr;
                if (++x > c.right) {
                    x = c.left;
                    ++y;
                }
            }
        }
        if (y > c.bottom) {
            scrollWindowUp(c);
            y = c.bottom;
        }
    };
    for (char ch : text)
        put(static_cast<uint8_t>(ch));
    if (lineEnd) {
        put(13);
        put(10);
    }
    setCursor(c, static_cast<uint8_t>(x), static_cast<uint8_t>(y));
}

bool isTextMode(uint8_t mode) {
    return mode <= 3 || mode == 7;
}

}  // namespace

void consoleStart() {
    console = Console{};
    console.startedOn = pcIdentity();
    Registers r;
    r.setAh(0x0F);
    r.setAl(biosByte(bios_data::videoMode));
    intr(0x10, r);
    uint8_t mode = r.al() & 0x7F;  // bit 7: the last mode set kept the video memory
    if (!isTextMode(mode)) {
        Registers set;
        set.ax = 0x0003;
        intr(0x10, set);
        mode = 3;
    }
    console.videoSegment = mode == 7 ? 0xB000 : 0xB800;
    const uint16_t columns = biosWord(bios_data::columns);
    console.columns = static_cast<uint8_t>(columns == 0 ? 80 : (columns > 255 ? 255 : columns));
    const uint8_t lastRow = biosByte(bios_data::lastRow);
    console.rows = lastRow == 0 || lastRow == 255 ? 25 : static_cast<uint8_t>(lastRow + 1);
    console.right = static_cast<uint8_t>(console.columns - 1);
    console.bottom = static_cast<uint8_t>(console.rows - 1);
    readCursor(console);
    const int x = clampTo<int>(console.cursorX, 0, console.right);
    const int y = clampTo<int>(console.cursorY, 0, console.bottom);
    console.attr = static_cast<uint8_t>(cell(console, x, y)[1] & 0x7F);
}

void clrScr() {
    Console& c = started();
    for (int y = c.top; y <= c.bottom; ++y)
        fillRow(c, y, c.left, c.right);
    setCursor(c, c.left, c.top);
}

void textColor(uint8_t colour) {
    Console& c = started();
    c.attr = static_cast<uint8_t>((c.attr & 0x70) | (colour & 0x8F));
}

void textBackground(uint8_t colour) {
    Console& c = started();
    c.attr = static_cast<uint8_t>((c.attr & 0x8F) | ((colour & 0x07) << 4));
}

uint8_t textAttr() {
    return started().attr;
}

void setTextAttr(uint8_t attr) {
    started().attr = attr;
}

void gotoXY(uint8_t x, uint8_t y) {
    Console& c = started();
    if (x < 1 || y < 1)
        return;
    const int ax = c.left + x - 1, ay = c.top + y - 1;
    if (ax > c.right || ay > c.bottom)
        return;
    setCursor(c, static_cast<uint8_t>(ax), static_cast<uint8_t>(ay));
}

uint8_t whereX() {
    Console& c = started();
    readCursor(c);
    return static_cast<uint8_t>(c.cursorX > c.left ? c.cursorX - c.left + 1 : 1);
}

uint8_t whereY() {
    Console& c = started();
    readCursor(c);
    return static_cast<uint8_t>(c.cursorY > c.top ? c.cursorY - c.top + 1 : 1);
}

void window(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) {
    Console& c = started();
    if (x1 < 1 || y1 < 1 || x1 > x2 || y1 > y2 || x2 > c.columns || y2 > c.rows)
        return;
    c.left = static_cast<uint8_t>(x1 - 1);
    c.top = static_cast<uint8_t>(y1 - 1);
    c.right = static_cast<uint8_t>(x2 - 1);
    c.bottom = static_cast<uint8_t>(y2 - 1);
    setCursor(c, c.left, c.top);
}

void write(std::string_view text) {
    writeText(text, false);
}

void write(char ch) {
    writeText(std::string_view(&ch, 1), false);
}

void writeLn(std::string_view text) {
    writeText(text, true);
}

void delay(uint16_t ms) {
    // Busy waiting on this machine is handing the wait to it, so time passes on its clock.
    waitMicroseconds(static_cast<uint64_t>(ms) * 1000);
}

bool keyPressed() {
    Console& c = started();
    if (c.pendingScanCode != 0)
        return true;
    Registers r;
    r.setAh(0x01);
    r.setZero(true);  // no keyboard BIOS: no key
    intr(0x16, r);
    return !r.zero();
}

char readKey() {
    Console& c = started();
    if (c.pendingScanCode != 0) {
        const char scan = static_cast<char>(c.pendingScanCode);
        c.pendingScanCode = 0;
        return scan;
    }
    Registers r;
    r.setAh(0x00);
    intr(0x16, r);
    // Extended keys come as character 0 (E0h from the cursor block of enhanced keyboards).
    const bool extended = r.al() == 0 || (r.al() == 0xE0 && r.ah() != 0);
    if (extended) {
        c.pendingScanCode = r.ah();
        if (c.pendingScanCode != 0)
            return 0;
    }
    return static_cast<char>(r.al());
}

}  // namespace rt
