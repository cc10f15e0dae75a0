#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frontend/colour_depth.h"
#include "frontend/frame.h"

namespace frontend {

// Turns frames into terminal output. It remembers what the terminal shows, so each render
// sends only the cells that changed since the last one, with as few cursor moves and colour
// changes as it can. Everything is drawn from the terminal's top-left corner.
class Renderer {
  public:
    explicit Renderer(ColourDepth depth = ColourDepth::TrueColour) : depth_(depth) {}

    // The bytes that make the terminal show this frame.
    std::string render(const Frame& frame);

    // The terminal's content is unknown (cleared, resized, written by someone else): the
    // next render draws every cell and sets every mode again.
    void invalidate();

    ColourDepth depth() const { return depth_; }

    // Cursor position sequence for a 0-based cell.
    static std::string cursorTo(int column, int row);

  private:
    // A colour as sent to the terminal: 24-bit RGB, or an xterm palette index.
    using Ink = uint32_t;

    struct Pen {
        Ink fg = 0, bg = 0;
        bool blink = false, underline = false;
        friend bool operator==(const Pen&, const Pen&) = default;
    };

    struct TermCell {
        uint8_t ch = ' ';
        Pen pen;
        friend bool operator==(const TermCell&, const TermCell&) = default;
    };

    Ink ink(machine::Rgb c) const;
    std::vector<TermCell> toTermCells(const Frame& frame) const;
    void moveTo(std::string& out, int column, int row);
    void setPen(std::string& out, const Pen& pen);
    void appendInk(std::string& out, int base, Ink ink) const;
    void drawCells(std::string& out, const std::vector<TermCell>& cells, int columns, int rows,
                   bool all);
    void drawCursor(std::string& out, const CursorLook& cursor);

    ColourDepth depth_;
    std::vector<TermCell> shown_;
    int shownColumns_ = 0, shownRows_ = 0;
    std::optional<Pen> pen_;
    // Where the terminal's cursor is; unknown after writing into a row's last cell, where
    // terminals wait to wrap.
    std::optional<std::pair<int, int>> at_;
    std::optional<bool> cursorVisible_;
    std::optional<CursorShape> cursorShape_;
};

}  // namespace frontend
