#include "frontend/frame.h"

#include <array>
#include <string>

namespace frontend {

namespace {

using machine::Rgb;

CursorLook cursorOf(const FrameSource& s) {
    CursorLook c;
    c.column = s.cursorColumn;
    c.row = s.cursorRow;
    c.visible = !s.cursorHidden && c.column < s.columns && c.row < s.rows;
    c.shape =
        (s.cursorStart & 0x1F) >= s.charHeight / 2 ? CursorShape::Underline : CursorShape::Block;
    return c;
}

std::string hex2(uint8_t v) {
    static constexpr char digits[] = "0123456789ABCDEF";
    return {digits[v >> 4], digits[v & 15]};
}

}  // namespace

std::array<Rgb, 16> defaultTextColours() {
    std::array<Rgb, 16> c{};
    for (uint8_t i = 0; i < 16; ++i) {
        const uint8_t low = (i & 8) != 0 ? 85 : 0, high = static_cast<uint8_t>(low + 170);
        c[i] = {(i & 4) != 0 ? high : low, (i & 2) != 0 ? high : low, (i & 1) != 0 ? high : low};
    }
    c[6] = {170, 85, 0};  // brown, not dark yellow
    return c;
}

Frame textFrame(std::string_view text, int columns, int rows) {
    Frame f;
    f.columns = columns;
    f.rows = rows;
    f.cells.assign(static_cast<size_t>(columns * rows), CellLook{});
    for (size_t i = 0; i < text.size() && i < f.cells.size(); ++i)
        f.cells[i].ch = static_cast<uint8_t>(text[i]);
    return f;
}

void readFrameSource(const machine::FrontPanel& panel, FrameSource& into) {
    const machine::DisplayState d = panel.display();
    into.mode = d.mode;
    into.columns = d.columns;
    into.rows = d.rows;
    into.charHeight = d.charHeight;
    into.blinking = d.blinking;
    into.graphics = d.graphics;
    into.cursorColumn = d.cursorColumn;
    into.cursorRow = d.cursorRow;
    into.cursorStart = d.cursorStart;
    into.cursorEnd = d.cursorEnd;
    into.cursorHidden = d.cursorHidden;
    into.colours = panel.textColours();
    panel.readTextPage(into.page);
}

Frame buildFrame(const FrameSource& s) {
    if (s.graphics) {
        return textFrame("Graphics mode " + hex2(s.mode) + "h cannot be shown in a text terminal.",
                         80, 25);
    }
    Frame f;
    f.columns = s.columns;
    f.rows = s.rows;
    f.colours = s.colours;
    f.cells.resize(static_cast<size_t>(f.columns * f.rows));
    const bool monochrome = s.mode == 7;
    for (size_t i = 0; i < f.cells.size() && 2 * i + 1 < s.page.size(); ++i) {
        const machine::TextAttributeLook look =
            machine::decodeTextAttribute(s.page[2 * i + 1], s.blinking, monochrome);
        CellLook& cell = f.cells[i];
        cell.ch = s.page[2 * i];
        cell.fgColour = look.fg;
        cell.bgColour = look.bg;
        cell.fg = s.colours[look.fg];
        cell.bg = s.colours[look.bg];
        cell.blink = look.blink;
        cell.underline = look.underline;
    }
    f.cursor = cursorOf(s);
    return f;
}

Frame captureFrame(const machine::FrontPanel& panel) {
    FrameSource source;
    readFrameSource(panel, source);
    return buildFrame(source);
}

}  // namespace frontend
