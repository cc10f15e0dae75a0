#pragma once
// The 256 characters' dots as the emulator draws them, learnt from a screenshot of its own
// screen of KNOWN.COM (rows 0 to 3: character c at row c / 64, column c mod 64, light grey on
// black), so that no font of ours stands between the emulator and the comparison.
#include <array>
#include <cstdint>
#include <vector>

#include "tools/picpack/png_file.h"

namespace oracle {

// A cell's dots, row after row: 1 where the foreground shows.
using Dots = std::vector<uint8_t>;

struct GlyphTable {
    int cellWidth = 9, cellHeight = 16;  // the capture's 720x400 or 640x400 over 80x25
    std::array<Dots, 256> glyphs;
};

// The cell size a capture of an 80x25 screen has; throws for a size that is no whole cells.
void cellSize(const picpack::RgbaPicture& capture, int& width, int& height);

// The colour index (0 to 15) of the default colour a pixel shows, or -1 for none: a capture
// keeps the top five or six bits of each component, so a pixel is taken as the colour within
// a few steps of it.
int colourAt(const picpack::RgbaPicture& capture, int x, int y);

// Throws where the sheet is no capture of KNOWN.COM's first screen.
GlyphTable learnGlyphs(const picpack::RgbaPicture& sheet);

}  // namespace oracle
