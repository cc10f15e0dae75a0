#pragma once
#include <array>
#include <cstdint>
#include <optional>

#include "frontend/colour_depth.h"
#include "frontend/slot_colour.h"

namespace frontend {

// How a terminal lets a program set its 16 colour slots, if at all: xterm's OSC 4 (which most
// terminal emulators and tmux take), or the Linux console's ESC ] P.
enum class PaletteControl : uint8_t { None, Osc4, LinuxConsole };

// How a terminal is sent a picture (what a graphics mode shows): as coloured block symbols in
// its cells, which every terminal shows, or as an image in one of the protocols some
// terminals take: sixel, kitty's graphics protocol, iTerm2's inline images.
enum class GraphicsProtocol : uint8_t { Symbols, Sixel, Kitty, Iterm };

// What the front end knows the terminal can do, found by asking it at start or forced by the
// user.
struct TerminalProfile {
    // Cells in direct colour, when the palette is not used: 24-bit or the 256 entries.
    ColourDepth depth = ColourDepth::TrueColour;
    // With a palette, cells are drawn in the 16 colour slots and the slots hold the display's
    // 16 text colours, so a fade costs the slots that changed, not a repaint.
    PaletteControl palette = PaletteControl::None;
    // Left and right margins (DECSLRM): a scroll can leave a window's frame where it is.
    bool leftRightMargins = false;
    // Repeating the last character (REP): a run of one glyph costs the glyph and a count.
    // Some terminals repeat only characters of one byte.
    bool repeat = false;
    bool repeatWide = false;
    // How pictures are sent.
    GraphicsProtocol graphics = GraphicsProtocol::Symbols;
    // A cell's size in pixels as the terminal said when asked; 0 when it did not. The size
    // the terminal gives with its size in cells (TIOCGWINSZ) goes first, since it follows a
    // change of font.
    int cellWidth = 0, cellHeight = 0;
    // Erasing and scrolling fill with the current background (background colour erase). A
    // terminal without it fills with its default background, so cleared cells are written.
    bool backgroundColourErase = true;
    // What the 16 colour slots held before the program changed any, as the terminal answered;
    // nothing for a slot it did not answer for. The end puts each back (palette_commands.h).
    std::array<std::optional<SlotColour>, 16> slotsBefore{};

    bool usesPalette() const { return palette != PaletteControl::None; }
    friend bool operator==(const TerminalProfile&, const TerminalProfile&) = default;
};

}  // namespace frontend
