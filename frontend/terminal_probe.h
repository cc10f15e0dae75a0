#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace frontend {

// Asking a terminal what it can do. The probe asks for colour slot 1, sets it to a test colour
// and asks for it again (a terminal that takes palette changes answers with that colour; the
// first answer is what to put back), asks whether it knows left and right margins (DECRQM for
// mode 69), asks what it makes of pictures (a query of one pixel in the kitty graphics
// protocol, which only a terminal that takes those pictures answers; the cell size of the
// iTerm2 protocol's terminals; the size of a cell in pixels), writes "x" at the start of the
// line and repeats it twice (REP) and asks where the cursor is (a terminal that repeats says
// column 4), the same with a character of three bytes in UTF-8, erases that line again (and
// with it whatever a terminal printed of a question it did not know), and asks for its
// primary attributes (DA1), which every terminal answers, last: that answer ends the probe,
// and its attribute 4 says the terminal draws sixels.
constexpr std::string_view probeQuery =
    "\x1b]4;1;?\a\x1b]4;1;#123456\a\x1b]4;1;?\a\x1b[?69$p"
    "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b]1337;ReportCellSize\a\x1b[16t"
    "\rx\x1b[2b\x1b[6n\r\xe2\x94\x80\x1b[2b\x1b[6n\r\x1b[K\x1b[c";

// Reads a terminal's answers to the probe out of its input, which may carry keys typed
// meanwhile too: those are kept for the input decoder.
class ProbeReader {
  public:
    void feed(std::string_view bytes);
    // The primary attributes came: nothing more to wait for.
    bool done() const { return done_; }

    bool paletteWorks() const { return paletteWorks_; }
    // What slot 1 held before the probe, as the terminal gave it ("rgb:cdcd/0000/0000");
    // empty when it did not say.
    const std::string& slotBefore() const { return slotBefore_; }
    bool leftRightMargins() const { return leftRightMargins_; }
    // REP of "x", and of a character of more than one byte.
    bool repeatWorks() const { return repeatWorks_; }
    bool repeatWideWorks() const { return repeatWideWorks_; }
    // Pictures: the kitty graphics query answered OK, the iTerm2 protocol's cell size came,
    // the primary attributes name sixel graphics (4).
    bool kittyGraphics() const { return kittyGraphics_; }
    bool itermCellSize() const { return itermCellSize_; }
    bool sixel() const { return sixel_; }
    // A cell's size in pixels as the terminal said (CSI 16 t); 0 when it did not.
    int cellWidth() const { return cellWidth_; }
    int cellHeight() const { return cellHeight_; }
    // The input that was no answer, in order.
    const std::string& otherInput() const { return other_; }

  private:
    // How much of the held bytes an answer took; 0 while it is incomplete, and npos when the
    // bytes are no answer.
    size_t answerAt(std::string_view s);
    void osc(std::string_view body);
    void csi(std::string_view body);
    void apc(std::string_view body);
    void primaryAttributes(std::string_view list);

    std::string held_;
    std::string other_;
    std::string slotBefore_;
    int colourAnswers_ = 0;
    bool done_ = false;
    bool paletteWorks_ = false;
    bool leftRightMargins_ = false;
    bool repeatWorks_ = false;
    bool repeatWideWorks_ = false;
    bool kittyGraphics_ = false;
    bool itermCellSize_ = false;
    bool sixel_ = false;
    int cellWidth_ = 0, cellHeight_ = 0;
    int cursorReports_ = 0;
};

}  // namespace frontend
