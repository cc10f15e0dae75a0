#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/slot_colour.h"

namespace frontend {

// Asking a terminal what it can do, in two rounds.
//
// The first asks for each of the 16 colour slots the program will use, one question each (a
// terminal such as st reads only the first slot of a question of several), and after each a
// cursor position report as a fence: tmux answers only for slots a program set and leaves the
// slot number out of its answers, so only the fences tell which answer belongs to which
// question. Then it sets slot 1 to a test colour and asks for it again (a terminal that takes
// palette changes answers with that colour, after the 16th fence), asks whether it knows left
// and right margins (DECRQM for mode 69) and for its name and version (XTVERSION), writes "x" at
// the start of the line and repeats it twice (REP) and asks where the cursor is (a terminal that
// repeats says column 4), the same with a character of three bytes in UTF-8, asks for the cell
// size of the iTerm2 protocol's terminals, a cell's size in pixels (CSI 16 t) and the text
// area's (CSI 14 t), erases that line again (and with it whatever a terminal printed of a
// question it did not know), and asks for its primary attributes (DA1), which every terminal
// answers, last: that answer ends the round, and its attribute 4 says the terminal draws
// sixels.
std::string firstProbeRound();

// Only the 16 slots' colours, for a profile the user chose: each slot asked and fenced as in the
// first round, one fence more in the place of the test colour's, and DA1 as the end.
std::string slotsQuery();

// The second round, only where the first did not show a terminal multiplexer: kitty's graphics
// query of one pixel, which only a terminal that takes those pictures answers. tmux takes that
// query's string as the pane's title and drops the sequence after it, so it is not asked there.
// The line erased again, and DA1 as the end.
constexpr std::string_view secondProbeRound =
    "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\r\x1b[K\x1b[c";

// The slot the first round borrows for its test colour, and that colour.
constexpr int testSlot = 1;
constexpr std::string_view testColour = "#123456";

// Reads a terminal's answers to the probe out of its input, which may carry keys typed
// meanwhile too: those are kept for the input decoder. An answer is parsed, never passed on:
// a string cut by CAN or SUB, or by an ESC that does not end it, is dropped as a terminal
// drops it, and one longer than any answer is dropped too.
class ProbeReader {
  public:
    void feed(std::string_view bytes);
    // The primary attributes came: nothing more to wait for in this round.
    bool done() const { return done_; }
    // The next round's answers follow.
    void startNextRound() { done_ = false; }
    // Some answer came: the terminal answers, if slowly.
    bool answered() const { return answers_ > 0; }

    // What each of the 16 slots held before the probe; nothing where the terminal did not say.
    std::array<std::optional<SlotColour>, 16> slotsBefore() const;
    // The test colour was read back: the terminal takes palette changes.
    bool paletteWorks() const;
    bool leftRightMargins() const { return leftRightMargins_; }
    // REP of "x", and of a character of more than one byte.
    bool repeatWorks() const { return repeatWorks_; }
    bool repeatWideWorks() const { return repeatWideWorks_; }
    // The terminal's name and version as XTVERSION gave them ("XTerm(379)"); empty when it
    // did not say.
    const std::string& version() const { return version_; }
    // The primary attributes' list as given ("62;4;22").
    const std::string& attributes() const { return attributes_; }
    // Pictures: the kitty graphics query answered OK, the iTerm2 protocol's cell size came,
    // the primary attributes name sixel graphics (4).
    bool kittyGraphics() const { return kittyGraphics_; }
    bool itermCellSize() const { return itermCellSize_; }
    bool sixel() const { return sixel_; }
    // A cell's size in pixels as the terminal said (CSI 16 t); 0 when it did not.
    int cellWidth() const { return cellWidth_; }
    int cellHeight() const { return cellHeight_; }
    // The text area's size in pixels (CSI 14 t); 0 when it did not say.
    int areaWidth() const { return areaWidth_; }
    int areaHeight() const { return areaHeight_; }
    // The input that was no answer, in order.
    const std::string& otherInput() const { return other_; }

  private:
    // A colour answer, with the fences seen before it came and its slot number if it had one.
    struct ColourAnswer {
        int fence;
        int slot;  // -1 when the answer did not say
        SlotColour colour;
    };

    // How much of the held bytes an answer took; 0 while it is incomplete, and npos when the
    // bytes are no answer.
    size_t answerAt(std::string_view s);
    // The same for a string (OSC, DCS, APC) from its introducer; the body goes to `take`.
    template <typename Take>
    size_t stringAt(std::string_view s, Take take);
    size_t csiAt(std::string_view s);
    // How much of a string too long for an answer is dropped here; its end may come later.
    size_t skipped(std::string_view s);
    void osc(std::string_view body);
    void dcs(std::string_view body);
    void csi(std::string_view body);
    void apc(std::string_view body);
    void cursorReport(std::string_view body);
    void primaryAttributes(std::string_view list);
    bool fencesWork() const;

    enum class Skipping : uint8_t { No, UntilBellOrSt, UntilSt };
    Skipping skipping_ = Skipping::No;
    std::string held_;
    std::string other_;
    std::vector<ColourAnswer> colours_;
    std::string version_;
    std::string attributes_;
    bool done_ = false;
    bool leftRightMargins_ = false;
    bool repeatWorks_ = false;
    bool repeatWideWorks_ = false;
    bool kittyGraphics_ = false;
    bool itermCellSize_ = false;
    bool sixel_ = false;
    int cellWidth_ = 0, cellHeight_ = 0;
    int areaWidth_ = 0, areaHeight_ = 0;
    int cursorReports_ = 0;
    int answers_ = 0;
};

}  // namespace frontend
