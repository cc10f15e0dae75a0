#pragma once
#include <cstdint>
#include <vector>

namespace machine {

class Machine;

// What the display shows in a text mode, for whoever draws it elsewhere (a terminal).

// The visible page: character and attribute bytes, row after row, read from the text
// segment through the adapter's address counter, which wraps at 32 KiB.
void readVisibleTextPage(const Machine& m, std::vector<uint8_t>& into);

// What one attribute byte shows: the text colours (0 to 15) of foreground and background,
// blinking and underline. A colour adapter looks colours up (bit 7 blinks or brightens the
// background, as the blink setting says); the monochrome adapter decodes the byte into
// underline, intensity, reverse video and blank cells instead, shown in its shades 0 (black),
// 7 (normal), 8 (dim) and 15 (bright).
struct TextAttributeLook {
    uint8_t fg = 7, bg = 0;
    bool blink = false, underline = false;
};
TextAttributeLook decodeTextAttribute(uint8_t attr, bool blinking, bool monochrome);

}  // namespace machine
