#pragma once
#include <cstdint>

namespace viewer {

// The document view's screen: a title bar on row 1, the document's window on rows 2 to 24
// across the whole width, a status bar on row 25.
constexpr uint8_t screenColumns = 80;
constexpr uint8_t titleRow = 1;
constexpr uint8_t statusRow = 25;
constexpr uint8_t windowTop = 2, windowBottom = 24;
constexpr uint8_t singleLineFrame = 1;

// The colours on a colour display. Blinking is off while the view runs, so bit 7 gives the
// bars their bright blue background.
constexpr uint8_t colourBars = 0x9F;    // bright white on bright blue
constexpr uint8_t colourBorder = 0x1F;  // bright white on blue
constexpr uint8_t colourBody = 0x17;    // light grey on blue
constexpr uint8_t colourTitle = 0x1E;   // yellow on blue
constexpr uint8_t colourIcons = 0x1B;   // light cyan on blue

// A monochrome display shows none of those colours; there the bars are inverse and the window
// keeps the toolkit's monochrome look.
constexpr uint8_t monochromeBars = 0x70;

// The bars' attribute on this display.
uint8_t barColour();

}  // namespace viewer
