/*
 * Measures a capture's cells, names the palette colour of a pixel, and builds the glyph table from
 * the sheet with both. The decoder measures and names colours through the same functions, so its
 * dots line up with the table's one for one.
 */
#include "tests/dos/oracle/glyph_table.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "tests/dos/oracle/text_screen.h"

namespace oracle {

void cellSize(const picpack::RgbaPicture& capture, int& width, int& height) {
    // Zero divides evenly, so an empty picture needs its own test.
    if (capture.width % columns != 0 || capture.height % rows != 0 || capture.width == 0 ||
        capture.height == 0)
        throw std::runtime_error("a capture of " + std::to_string(capture.width) + "x" +
                                 std::to_string(capture.height) + " is no 80x25 text screen");
    width = capture.width / columns;
    height = capture.height / rows;
}

int colourAt(const picpack::RgbaPicture& capture, int x, int y) {
    constexpr int slack = 12;  // the bits a 5-bit component loses, and some
    const uint8_t* p = &capture.rgba[(static_cast<size_t>(y) * static_cast<size_t>(capture.width) +
                                      static_cast<size_t>(x)) *
                                     4];
    const auto& colours = defaultColours();
    // Two palette colours differ by at least 55h in some component, far more than twice the slack,
    // so at most one can match. A pixel of 165, 80, 0 is colour 6 (170, 85, 0). Alpha is ignored.
    for (int i = 0; i < 16; ++i) {
        const Rgb& c = colours[static_cast<size_t>(i)];
        if (std::abs(p[0] - c.r) <= slack && std::abs(p[1] - c.g) <= slack &&
            std::abs(p[2] - c.b) <= slack)
            return i;
    }
    return -1;
}

GlyphTable learnGlyphs(const picpack::RgbaPicture& sheet) {
    GlyphTable table;
    cellSize(sheet, table.cellWidth, table.cellHeight);
    for (int c = 0; c < 256; ++c) {
        Dots& dots = table.glyphs[static_cast<size_t>(c)];
        dots.reserve(static_cast<size_t>(table.cellWidth * table.cellHeight));
        // Character 41h (65) is at row 1, column 1, so with 9x16 cells its dots start at pixel
        // 9,16.
        const int left = c % 64 * table.cellWidth, top = c / 64 * table.cellHeight;
        for (int y = top; y < top + table.cellHeight; ++y) {
            for (int x = left; x < left + table.cellWidth; ++x) {
                const int colour = colourAt(sheet, x, y);
                // A pixel that matches no palette colour comes back as -1 and is refused here as
                // well.
                if (colour != 0 && colour != 7)
                    throw std::runtime_error(
                        "the glyph sheet shows colour " + std::to_string(colour) + " at pixel " +
                        std::to_string(x) + "," + std::to_string(y) + " in character " +
                        std::to_string(c) + ", where only light grey on black stands");
                dots.push_back(colour == 7 ? 1 : 0);
            }
        }
    }
    // Dots are 0 or 1, so their sum is the number of lit ones.
    const auto lit = [&](int c) {
        int n = 0;
        for (uint8_t d : table.glyphs[static_cast<size_t>(c)])
            n += d;
        return n;
    };
    // The sheet's own check: the blanks show nothing and the full block fills its cell.
    if (lit(0x20) != 0 || lit(0x00) != 0 || lit(0xFF) != 0 ||
        lit(0xDB) != table.cellWidth * table.cellHeight)
        throw std::runtime_error("the glyph sheet's blanks or full block are not as the PC's");
    return table;
}

}  // namespace oracle
