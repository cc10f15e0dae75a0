#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace frontend {

// Asking a terminal what it can do. The probe asks for colour slot 1, sets it to a test colour
// and asks for it again (a terminal that takes palette changes answers with that colour; the
// first answer is what to put back), asks whether it knows left and right margins (DECRQM for
// mode 69), writes "x" at the start of the line and repeats it twice (REP) and asks where the
// cursor is (a terminal that repeats says column 4), the same with a character of three bytes
// in UTF-8, erases that again, and asks for its primary attributes (DA1), which every
// terminal answers, last: that answer ends the probe.
constexpr std::string_view probeQuery =
    "\x1b]4;1;?\a\x1b]4;1;#123456\a\x1b]4;1;?\a\x1b[?69$p"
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
    // The input that was no answer, in order.
    const std::string& otherInput() const { return other_; }

  private:
    // How much of the held bytes an answer took; 0 while it is incomplete, and npos when the
    // bytes are no answer.
    size_t answerAt(std::string_view s);
    void osc(std::string_view body);
    void csi(std::string_view body);

    std::string held_;
    std::string other_;
    std::string slotBefore_;
    int colourAnswers_ = 0;
    bool done_ = false;
    bool paletteWorks_ = false;
    bool leftRightMargins_ = false;
    bool repeatWorks_ = false;
    bool repeatWideWorks_ = false;
    int cursorReports_ = 0;
};

}  // namespace frontend
