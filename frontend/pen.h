#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "frontend/terminal_profile.h"

namespace frontend {

// A colour as sent to the terminal: 24-bit RGB, an entry of the 256, or, with the palette,
// the PC text colour whose slot holds it.
using Ink = uint32_t;

// The terminal's graphic rendition as far as the front end uses it.
struct Pen {
    Ink fg = 0, bg = 0;
    bool blink = false, underline = false;
    friend bool operator==(const Pen&, const Pen&) = default;
};

// What a cell needs of the pen to show as it should: its own pen, but for what it does not
// show (a blank's foreground and blink, a full block's background), which any pen will do.
struct PenNeed {
    Pen pen;
    bool anyFg = false, anyBg = false, anyBlink = false;
};

// One pen for both needs, when there is one.
std::optional<PenNeed> combine(const PenNeed& a, const PenNeed& b);

// The pen that meets a need with the fewest changes to the current one.
Pen penMeeting(const std::optional<Pen>& current, const PenNeed& need);

// The shortest SGR sequence that changes the terminal's pen from `from` (unknown: reset
// first) to `to`; empty when they are the same.
std::string penChange(const std::optional<Pen>& from, const Pen& to,
                      const TerminalProfile& profile);

}  // namespace frontend
