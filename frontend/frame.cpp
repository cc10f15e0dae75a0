#include "frontend/frame.h"

#include <array>
#include <string>

#include "machine/machine.h"

namespace frontend {

namespace {

using machine::Rgb;

// Text colours resolved once per frame: the display's palette applies to every cell alike.
using ColourTable = std::array<Rgb, 16>;

ColourTable resolveColours(const machine::Machine& m) {
    ColourTable t;
    for (uint8_t c = 0; c < 16; ++c)
        t[c] = machine::textColour(m, c);
    return t;
}

CellLook colourCell(uint8_t ch, uint8_t attr, bool blinking, const ColourTable& colours) {
    CellLook cell;
    cell.ch = ch;
    cell.fg = colours[attr & 0x0F];
    cell.bg = colours[(attr >> 4) & (blinking ? 0x07 : 0x0F)];
    cell.blink = blinking && (attr & 0x80) != 0;
    return cell;
}

// The monochrome adapter does not look up colours: it decodes the attribute into underline,
// intensity, reverse video and blank cells, shown here in its shades.
CellLook monochromeCell(uint8_t ch, uint8_t attr, bool blinking, const ColourTable& colours) {
    const Rgb black = colours[0], dim = colours[8], normal = colours[7], bright = colours[15];
    const int foreground = attr & 0x07, background = (attr >> 4) & 0x07;
    const bool intense = (attr & 0x08) != 0;
    const bool bit7 = (attr & 0x80) != 0;

    CellLook cell;
    cell.ch = ch;
    cell.blink = blinking && bit7;
    if (background == 7 && foreground == 0) {
        cell.fg = intense ? dim : black;
        cell.bg = !blinking && bit7 ? bright : normal;
    } else if (background == 0 && foreground == 0) {
        cell.fg = cell.bg = black;
    } else {
        cell.fg = intense ? bright : normal;
        cell.bg = black;
        cell.underline = foreground == 1;
    }
    return cell;
}

CursorLook readCursor(const machine::Machine& m) {
    const machine::VideoState& v = m.video();
    CursorLook c;
    const uint32_t position = machine::bda::cursorPositions + 2u * (v.activePage & 7);
    c.column = m.peek8(position);
    c.row = m.peek8(position + 1);
    c.visible = !v.cursorHidden() && c.column < v.columns && c.row < v.rows;
    c.shape =
        (v.cursorStart & 0x1F) >= v.charHeight / 2 ? CursorShape::Underline : CursorShape::Block;
    return c;
}

std::string hex2(uint8_t v) {
    static constexpr char digits[] = "0123456789ABCDEF";
    return {digits[v >> 4], digits[v & 15]};
}

}  // namespace

Frame textFrame(std::string_view text, int columns, int rows) {
    Frame f;
    f.columns = columns;
    f.rows = rows;
    f.cells.assign(static_cast<size_t>(columns * rows), CellLook{});
    for (size_t i = 0; i < text.size() && i < f.cells.size(); ++i)
        f.cells[i].ch = static_cast<uint8_t>(text[i]);
    return f;
}

Frame captureFrame(const machine::Machine& m) {
    const machine::VideoState& v = m.video();
    if (v.graphics) {
        return textFrame("Graphics mode " + hex2(v.mode) + "h cannot be shown in a text terminal.",
                         80, 25);
    }

    Frame f;
    f.columns = v.columns;
    f.rows = v.rows;
    f.cells.resize(static_cast<size_t>(f.columns * f.rows));

    const ColourTable colours = resolveColours(m);
    const bool monochrome = v.mode == 7;
    const uint32_t pageBytes = static_cast<uint32_t>(f.columns * f.rows * 2);
    uint32_t base =
        (static_cast<uint32_t>(v.textSegment()) << 4) + m.peek16(machine::bda::pageStart);
    if (base + pageBytes > 0x100000)
        base = static_cast<uint32_t>(v.textSegment()) << 4;

    for (size_t i = 0; i < f.cells.size(); ++i) {
        const uint8_t ch = m.peek8(base + 2 * static_cast<uint32_t>(i));
        const uint8_t attr = m.peek8(base + 2 * static_cast<uint32_t>(i) + 1);
        f.cells[i] = monochrome ? monochromeCell(ch, attr, v.blinking, colours)
                                : colourCell(ch, attr, v.blinking, colours);
    }
    f.cursor = readCursor(m);
    return f;
}

}  // namespace frontend
