#include "frontend/frame.h"

#include <array>
#include <string>

#include "machine/core/machine.h"
#include "machine/video/text_page.h"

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

void readFrameSource(const machine::Machine& m, FrameSource& into) {
    const machine::VideoState& v = m.video();
    into.mode = v.mode;
    into.columns = v.columns;
    into.rows = v.rows;
    into.charHeight = v.charHeight;
    into.blinking = v.blinking;
    into.graphics = v.graphics;
    // The hardware cursor of the visible page, which the video BIOS keeps in step with the
    // page's cursor in the BIOS data area.
    into.cursorColumn = v.cursorColumn;
    into.cursorRow = v.cursorRow;
    into.cursorStart = v.cursorStart;
    into.cursorEnd = v.cursorEnd;
    into.cursorHidden = v.cursorHidden();
    for (uint8_t c = 0; c < 16; ++c)
        into.colours[c] = machine::textColour(m, c);

    machine::readVisibleTextPage(m, into.page);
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

Frame captureFrame(const machine::Machine& m) {
    FrameSource source;
    readFrameSource(m, source);
    return buildFrame(source);
}

}  // namespace frontend
