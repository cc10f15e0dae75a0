#pragma once
#include <cstdint>
#include <vector>

#include "frontend/frame.h"
#include "machine/core/front_panel.h"

namespace webimage {

// Pixels to put on a canvas: RGBA, row after row.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    friend bool operator==(const Image&, const Image&) = default;
};

// The VGA's text cell: 9 dots wide, 16 scan lines high. Line-drawing characters (C0h to DFh)
// repeat their eighth column in the ninth, so that lines join; other characters leave it in
// the background colour.
constexpr int cellWidth = 9, cellHeight = 16;

// What the display shows in a text mode, as the VGA draws it: each cell's glyph in its colours,
// blinking characters shown only in the blink's on phase, underlined cells (the monochrome
// adapter's) with their underline on the last scan line but one, and the hardware cursor in
// its shape while `cursorOn`.
void drawTextFrame(const frontend::Frame& frame, bool blinkOn, bool cursorOn, Image& into);

// A graphics mode's pixels as they are; the page scales them to a 4:3 screen.
void drawPicture(const machine::GraphicsPicture& picture, Image& into);

// Whether any cell of the frame blinks (so the picture changes with the blink's phase).
bool anyBlinking(const frontend::Frame& frame);

}  // namespace webimage
