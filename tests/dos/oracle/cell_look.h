#pragma once
// What a cell shows, so that two screens compare by what a person sees and not by the bytes
// that draw it: a blank (NUL, space, FFh) is its background whatever its foreground, a full
// block is its foreground, a character drawn in its own background is that colour, and a
// character is the same as its glyph's inverse with the colours swapped (all by the dots of
// the glyph table). A cell that blinks shows its look and, in the other half of the blink, its
// background; the blink is compared as the attribute's bit wherever the foreground shows.
#include <cstdint>

#include "tests/dos/oracle/glyph_table.h"
#include "tests/dos/oracle/text_screen.h"

namespace oracle {

struct CellLook {
    const Dots* dots = nullptr;  // nullptr: one colour, `background`
    uint8_t foreground = 0, background = 0;
    bool blinking = false;  // the foreground comes and goes, over `blinkBackground`
    uint8_t blinkBackground = 0;
};

CellLook lookOf(const GlyphTable& glyphs, Cell cell, BitSeven bit7);
bool sameLook(const CellLook& a, const CellLook& b);

}  // namespace oracle
