#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frontend/cursor_moves.h"
#include "frontend/pen.h"
#include "frontend/terminal_profile.h"
#include "frontend/terminal_state.h"
#include "machine/core/front_panel.h"

// libchafa's own types, which only the renderer's source sees.
struct ChafaSymbolMap;
struct ChafaTermInfo;

namespace frontend {

// The terminal as a picture sees it: its size in cells, and a cell's size in pixels where the
// terminal tells it (0 where it does not: a cell is then taken as twice as tall as wide).
struct PictureArea {
    int columns = 80, rows = 25;
    int cellWidth = 0, cellHeight = 0;
    friend bool operator==(const PictureArea&, const PictureArea&) = default;
};

// Where a picture goes: the cells it covers, and the size in pixels of a cell it is drawn
// for (the terminal's, or a stand-in of 8 by 16 where the terminal does not say).
struct PicturePlacement {
    int column = 0, row = 0, columns = 0, rows = 0;
    int cellWidth = 8, cellHeight = 16;
    friend bool operator==(const PicturePlacement&, const PicturePlacement&) = default;
};

// The cells that show a display's 4:3 screen, whatever its pixels' shape, as large as the
// terminal holds it, centred. Symbols and kitty's images (placed without moving the cursor) may
// use every row; sixel and iTerm2 leave the last one free, since their terminals put the cursor
// on the line under an image and would scroll the screen up to make room for it.
PicturePlacement placePicture(const PictureArea& area, GraphicsProtocol protocol);

// Turns what a graphics mode shows into terminal output with libchafa, in the way the terminal
// takes pictures: block symbols in colour in its cells, or an image (sixel, kitty, iTerm2)
// scaled to the terminal's pixels. The rest of the screen is black, as around a PC's picture.
//
// It remembers what it drew: block symbols are sent again only where a cell changed, an image
// is sent whole in place of the last one. The cursor is hidden while a picture shows.
class PictureRenderer {
  public:
    PictureRenderer();
    ~PictureRenderer();
    PictureRenderer(const PictureRenderer&) = delete;
    PictureRenderer& operator=(const PictureRenderer&) = delete;

    // Draws in this way from the next render on, which draws everything.
    void setProfile(const TerminalProfile& profile, GraphicsProtocol protocol);
    GraphicsProtocol protocol() const { return protocol_; }

    // The bytes that make the terminal show this picture in this area; nothing when the
    // picture cannot be drawn (empty, or libchafa failed), and the terminal is left as it was.
    std::optional<std::string> render(const machine::GraphicsPicture& picture,
                                      const PictureArea& area);

    // The bytes that take a shown picture away (kitty's images are deleted, and the screen is
    // cleared, which is what takes a sixel or an inline image away), so that text can be drawn
    // afresh; empty when no picture shows.
    std::string remove();

    // The terminal's content is unknown: the next render draws everything.
    void invalidate();

    // Keeps the terminal's pen and cursor in `terminal`, with the text renderer that writes
    // into the same terminal.
    void shareTerminal(SharedTerminalState terminal) { terminal_ = std::move(terminal); }

    // Whether the terminal shows a picture now, and where.
    bool shown() const { return shown_; }
    const PicturePlacement& placement() const { return placement_; }

  private:
    struct SymbolCell {
        char32_t ch = U' ';
        Pen pen;
        friend bool operator==(const SymbolCell&, const SymbolCell&) = default;
    };

    // Black all over: the background the picture stands on.
    std::string clearToBlack() const;
    Ink black() const;
    TerminalProfile penProfile() const;
    bool symbolCells(const machine::GraphicsPicture& picture, const PicturePlacement& place,
                     std::vector<SymbolCell>& cells) const;
    void drawSymbols(std::string& out, const std::vector<SymbolCell>& cells, bool all);
    std::optional<std::string> image(const machine::GraphicsPicture& picture,
                                     const PicturePlacement& place) const;

    // What every render uses: the symbols it may draw with, and the sequences of each protocol.
    ChafaSymbolMap* symbols_ = nullptr;
    ChafaTermInfo* sequences_ = nullptr;
    TerminalProfile profile_;
    GraphicsProtocol protocol_ = GraphicsProtocol::Symbols;
    bool shown_ = false;
    PicturePlacement placement_;
    PictureArea area_;
    mutable std::vector<uint8_t> rgba_;  // the picture as handed to libchafa, kept for its memory
    std::vector<SymbolCell> cells_;      // what the symbols show, row after row of the placement
    SharedTerminalState terminal_ = std::make_shared<TerminalState>();
    int kittyImage_ = 2;  // the id of kitty's last image
};

}  // namespace frontend
