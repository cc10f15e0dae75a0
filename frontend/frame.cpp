#include "frontend/frame.h"

#include <array>
#include <string>

#include "machine/core/machine.h"

namespace frontend {

namespace {

using machine::Rgb;

using ColourTable = std::array<Rgb, 16>;

void setColours(CellLook& cell, uint8_t fg, uint8_t bg, const ColourTable& colours) {
    cell.fgColour = fg;
    cell.bgColour = bg;
    cell.fg = colours[fg];
    cell.bg = colours[bg];
}

CellLook colourCell(uint8_t ch, uint8_t attr, bool blinking, const ColourTable& colours) {
    CellLook cell;
    cell.ch = ch;
    setColours(cell, attr & 0x0F, static_cast<uint8_t>((attr >> 4) & (blinking ? 0x07 : 0x0F)),
               colours);
    cell.blink = blinking && (attr & 0x80) != 0;
    return cell;
}

// The monochrome adapter does not look up colours: it decodes the attribute into underline,
// intensity, reverse video and blank cells, shown here in its shades.
CellLook monochromeCell(uint8_t ch, uint8_t attr, bool blinking, const ColourTable& colours) {
    constexpr uint8_t black = 0, dim = 8, normal = 7, bright = 15;
    const int foreground = attr & 0x07, background = (attr >> 4) & 0x07;
    const bool intense = (attr & 0x08) != 0;
    const bool bit7 = (attr & 0x80) != 0;

    CellLook cell;
    cell.ch = ch;
    cell.blink = blinking && bit7;
    if (background == 7 && foreground == 0) {
        setColours(cell, intense ? dim : black, !blinking && bit7 ? bright : normal, colours);
    } else if (background == 0 && foreground == 0) {
        setColours(cell, black, black, colours);
    } else {
        setColours(cell, intense ? bright : normal, black, colours);
        cell.underline = foreground == 1;
    }
    return cell;
}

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

    into.page.resize(v.graphics ? 0 : static_cast<size_t>(v.columns * v.rows * 2));
    // Offsets within the text segment wrap as the adapter's address counter does.
    const uint32_t segmentBase = static_cast<uint32_t>(v.textSegment()) << 4;
    for (size_t i = 0; i < into.page.size(); ++i)
        into.page[i] = m.peek8(segmentBase + ((v.pageStart + static_cast<uint32_t>(i)) & 0x7FFF));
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
        const uint8_t ch = s.page[2 * i], attr = s.page[2 * i + 1];
        f.cells[i] = monochrome ? monochromeCell(ch, attr, s.blinking, s.colours)
                                : colourCell(ch, attr, s.blinking, s.colours);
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
