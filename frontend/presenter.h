#pragma once
#include <cstdint>
#include <string>

#include "frontend/colour_depth.h"
#include "frontend/frame.h"
#include "frontend/picture_renderer.h"
#include "frontend/renderer.h"
#include "frontend/terminal_profile.h"
#include "frontend/terminal_session.h"
#include "machine/core/front_panel.h"

namespace frontend {

// Shows what the machine's display shows in the terminal: a text mode through the Renderer,
// a graphics mode as a picture (picture_renderer.h) of the display's 4:3 screen, as large as
// the terminal holds it, drawn again when what the display shows or the terminal's size
// changes; a text mode after a picture is drawn whole on a cleared screen. Most draws follow
// no change at all, and cost a comparison of what the display holds with what was drawn. The
// two renderers keep one model of the terminal's pen and cursor (terminal_state.h).
class Presenter {
  public:
    explicit Presenter(TerminalSession& session);
    // Draws in this way from the next draw on, which draws everything.
    void setProfile(const TerminalProfile& profile, GraphicsProtocol graphics);

    // Sends what changed since the last draw (without waiting for the terminal).
    void draw(const machine::FrontPanel& panel);
    // The program ended: the last screen once more, in direct colour where it was drawn
    // through the palette (which is about to be reset), written whole; then the cursor where
    // the program left it, on a line of its own, for the shell's prompt.
    void drawLast(const machine::FrontPanel& panel, bool noticeShown);

    // The terminal's content is unknown: the next draw sends everything.
    void invalidate();
    // Clears the terminal's screen; with keepScrollback, what it showed goes into its
    // scrollback first.
    void clearScreen(bool keepScrollback);
    // The bytes that take a picture away, if one shows (kitty's images stay through a cleared
    // screen).
    std::string removePicture() { return picture_.remove(); }

    // A machine without a display shows nothing of what DOS writes to the console: it is kept,
    // and written where the cursor stood when the program ends, as a program's output.
    void keepConsoleOutput(const machine::FrontPanel& panel, uint8_t ch);

    const TerminalProfile& profile() const { return renderer_.profile(); }
    ColourDepth colourDepth() const { return renderer_.depth(); }
    GraphicsProtocol graphics() const { return picture_.protocol(); }

  private:
    // False when there is no picture to draw (a text mode, or a picture that cannot be drawn,
    // for which the text path shows a notice).
    bool drawPicture(const machine::FrontPanel& panel);
    void drawText(const machine::FrontPanel& panel, std::string bytes);
    PictureArea pictureArea() const;
    void setDrawnRows(int rows);
    void writeUndisplayedConsole();

    TerminalSession& session_;
    Renderer renderer_;
    FrameSource source_, drawnSource_;
    bool sourceDrawn_ = false;
    PictureRenderer picture_;
    // What the display showed at the last picture drawn (or that could not be drawn), and in
    // what area, to tell that nothing changed as cheaply as a text page.
    machine::GraphicsPicture graphics_, drawnGraphics_;
    PictureArea drawnArea_;
    bool graphicsDrawn_ = false, graphicsFailed_ = false;
    bool started_ = false;
    int drawnRows_ = 25;
    // For a machine without a display: what DOS wrote to the console (CP437), and where its
    // cursor stood when it began.
    std::string undisplayedConsole_;
    uint8_t undisplayedColumn_ = 0, undisplayedRow_ = 0;
};

}  // namespace frontend
