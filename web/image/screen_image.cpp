/*
 * Turns a text frame or a graphics picture into opaque RGBA pixels in an image the caller
 * supplies. Both drawing paths set the image's size and its buffer first, since every pixel write
 * works out its offset from the width. In text the cells are painted before the cursor, which
 * overwrites them. The blink and cursor phases come in as arguments, so no state is kept between
 * calls.
 */
#include "web/image/screen_image.h"

#include "web/image/pc_font.h"

namespace webimage {

namespace {

// Does no bounds check: x and y must lie inside an image already sized. At width 720, x 9 and y 1
// start at byte 2916.
void put(Image& image, int x, int y, machine::Rgb c) {
    uint8_t* p = &image.rgba[static_cast<size_t>((y * image.width + x) * 4)];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = 255;
}

bool joinsInNinthColumn(uint8_t ch) {
    return ch >= 0xC0 && ch <= 0xDF;
}

void drawCell(const frontend::CellLook& cell, bool blinkOn, int column, int row, Image& into) {
    const bool showGlyph = !cell.blink || blinkOn;
    const uint8_t* glyph = pcFont[cell.ch];
    for (int line = 0; line < cellHeight; ++line) {
        // In the off phase an empty row still paints all nine dots, in the background colour.
        uint8_t bits = showGlyph ? glyph[line] : 0;
        if (showGlyph && cell.underline && line == cellHeight - 2)
            bits = 0xFF;
        // Bit 0 is the eighth dot: a row of FFh lights the ninth for C4h, but not for 41h.
        const bool ninth = (bits & 1) != 0 && joinsInNinthColumn(cell.ch);
        for (int dot = 0; dot < cellWidth; ++dot) {
            const bool on = dot < 8 ? ((bits >> (7 - dot)) & 1) != 0 : ninth;
            put(into, column * cellWidth + dot, row * cellHeight + line, on ? cell.fg : cell.bg);
        }
    }
}

void drawCursor(const frontend::Frame& frame, Image& into) {
    const frontend::CursorLook& c = frame.cursor;
    if (!c.visible)
        return;
    // Only the foreground colour is used, so a block cursor hides the glyph beneath it.
    const frontend::CellLook& cell = frame.at(c.column, c.row);
    // An underline cursor takes the cell's last two scan lines but one; a block the whole cell.
    const int first = c.shape == frontend::CursorShape::Block ? 0 : cellHeight - 3;
    const int last = c.shape == frontend::CursorShape::Block ? cellHeight - 1 : cellHeight - 2;
    for (int line = first; line <= last; ++line) {
        for (int dot = 0; dot < 8; ++dot)
            put(into, c.column * cellWidth + dot, c.row * cellHeight + line, cell.fg);
    }
}

}  // namespace

void drawTextFrame(const frontend::Frame& frame, bool blinkOn, bool cursorOn, Image& into) {
    into.width = frame.columns * cellWidth;
    into.height = frame.rows * cellHeight;
    // Old pixels need no clearing, as the cells cover the whole image: 80 by 25 cells make 720 by
    // 400 dots, 1,152,000 bytes.
    into.rgba.resize(static_cast<size_t>(into.width * into.height * 4));
    for (int row = 0; row < frame.rows; ++row) {
        for (int column = 0; column < frame.columns; ++column)
            drawCell(frame.at(column, row), blinkOn, column, row, into);
    }
    if (cursorOn)
        drawCursor(frame, into);
}

void drawPicture(const machine::GraphicsPicture& picture, Image& into) {
    into.width = picture.width;
    into.height = picture.height;
    into.rgba.resize(static_cast<size_t>(into.width * into.height * 4));
    for (int y = 0; y < picture.height; ++y) {
        // The picture must hold at least width times height pixels, row after row.
        for (int x = 0; x < picture.width; ++x)
            put(into, x, y, picture.pixels[static_cast<size_t>(y * picture.width + x)]);
    }
}

bool anyBlinking(const frontend::Frame& frame) {
    for (const frontend::CellLook& cell : frame.cells) {
        if (cell.blink)
            return true;
    }
    return false;
}

}  // namespace webimage
