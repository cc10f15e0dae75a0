#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frontend/cursor_moves.h"
#include "frontend/frame.h"
#include "frontend/palette_commands.h"
#include "frontend/pen.h"
#include "frontend/scroll_finder.h"
#include "frontend/terminal_profile.h"
#include "frontend/terminal_state.h"

namespace frontend {

// Turns frames into terminal output. It remembers what the terminal shows, so each render
// sends only what changed since the last one: the palette slots whose colours changed (with a
// palette), rows that moved as one scroll of a region, and the cells that still differ, with
// the shortest cursor moves and colour changes it can find. Cells are compared by what they
// show: a blank cell's unseen foreground does not count, and only blanks stand for one another.
// Runs of blanks are erased where the terminal fills with the current background (most do) and
// written where it fills with its own, which then also takes the rows a scroll lays bare.
class Renderer {
  public:
    explicit Renderer(TerminalProfile profile = {}) : profile_(profile) {}
    explicit Renderer(ColourDepth depth)
        : profile_{depth, PaletteControl::None, false, false, false} {}

    // The bytes that make the terminal show this frame.
    std::string render(const Frame& frame);

    // The terminal's content is unknown (cleared, resized, written by someone else): the
    // next render draws every cell and sets every mode again.
    void invalidate();

    // Keeps the terminal's pen and cursor in `terminal`, with whatever else writes into the
    // same terminal.
    void shareTerminal(SharedTerminalState terminal) { terminal_ = std::move(terminal); }

    // Draws in another way from the next render on, which draws everything.
    void setProfile(const TerminalProfile& profile);
    const TerminalProfile& profile() const { return profile_; }
    ColourDepth depth() const { return profile_.depth; }

    // Cursor position sequence for a 0-based cell.
    static std::string cursorTo(int column, int row) { return frontend::cursorTo(column, row); }

  private:
    struct TermCell {
        uint8_t ch = ' ';
        Pen pen;
        friend bool operator==(const TermCell&, const TermCell&) = default;
    };

    Ink ink(machine::Rgb rgb, uint8_t colour) const;
    std::vector<TermCell> toTermCells(const Frame& frame) const;
    void drawPalette(std::string& out, const Frame& frame);
    void scroll(std::string& out, const std::vector<TermCell>& cells, int columns, int rows);
    void setMargins(std::string& out, const Margins& margins);
    // A piece of one row that one pen draws: cells written (or erased, for one colour), and
    // what they need of the pen.
    struct Segment {
        int row = 0, column = 0, count = 0;
        bool erase = false;
        PenNeed need;
    };
    int segmentEnd(int column) const;
    void planRow(const std::vector<TermCell>& cells, int row, bool all,
                 std::vector<Segment>& segments) const;
    size_t cheapestNext(const std::vector<Segment>& segments, const std::vector<bool>& done) const;
    void drawSegment(std::string& out, const std::vector<TermCell>& cells, const Segment& s);
    void drawChanges(std::string& out, const std::vector<TermCell>& cells, bool all);
    void moveTo(std::string& out, int column, int row);
    void setPen(std::string& out, const Pen& pen);
    void drawCursor(std::string& out, const CursorLook& cursor);
    bool changed(const std::vector<TermCell>& cells, size_t i, bool all) const;

    TerminalProfile profile_;
    std::vector<TermCell> shown_;
    int shownColumns_ = 0, shownRows_ = 0;
    std::optional<TextColours> shownColours_;
    // The terminal's pen and cursor, as this renderer and any that shares them left them.
    SharedTerminalState terminal_ = std::make_shared<TerminalState>();
    std::optional<Margins> margins_;
    bool marginModeOn_ = false;
    std::optional<bool> cursorVisible_;
    std::optional<CursorShape> cursorShape_;
};

}  // namespace frontend
