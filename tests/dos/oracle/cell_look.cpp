/*
 * Reduces a cell to the colours and dots it puts on the screen, then compares two such looks. A
 * look points into the glyph table, so the table must outlive it.
 */
#include "tests/dos/oracle/cell_look.h"

#include <algorithm>

namespace oracle {

namespace {

bool allOf(const Dots& dots, uint8_t value) {
    return std::all_of(dots.begin(), dots.end(), [&](uint8_t d) { return d == value; });
}

bool inverse(const Dots& a, const Dots& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](uint8_t x, uint8_t y) { return x != y; });
}

}  // namespace

CellLook lookOf(const GlyphTable& glyphs, Cell cell, BitSeven bit7) {
    const Dots& dots = glyphs.glyphs[cell.character];
    const uint8_t fg = foregroundOf(cell.attribute), bg = backgroundOf(cell.attribute, bit7);
    CellLook look;
    look.background = bg;
    if (allOf(dots, 0) || fg == bg)
        return look;  // the foreground never shows, nor so its blink
    look.blinking = blinks(cell.attribute, bit7);
    look.blinkBackground = bg;
    if (allOf(dots, 1)) {
        // The block's visible colour takes the place of the background; the real one stays in
        // blinkBackground.
        look.background = fg;
        return look;
    }
    look.dots = &dots;
    look.foreground = fg;
    return look;
}

bool sameLook(const CellLook& a, const CellLook& b) {
    // While blinking, the hidden halves must match too, so a blinking character never equals its
    // inverse with swapped colours, though a still one can.
    if (a.blinking != b.blinking || (a.blinking && a.blinkBackground != b.blinkBackground))
        return false;
    if (a.dots == nullptr || b.dots == nullptr)
        return a.dots == b.dots && a.background == b.background;
    if (*a.dots == *b.dots)
        return a.foreground == b.foreground && a.background == b.background;
    return inverse(*a.dots, *b.dots) && a.foreground == b.background &&
           a.background == b.foreground;
}

}  // namespace oracle
