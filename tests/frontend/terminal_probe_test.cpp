/*
 * Feeds written-out terminal answers to ProbeReader and checks what it makes of them, then checks
 * how answers and environment lead to a graphics protocol and what the probe's own questions look
 * like. The slot tests share one stream layout: sixteen slots each closed by a cursor report, the
 * test colour read back with a seventeenth, optional further answers, then the device attributes
 * reply that completes a round. The order matters, because cursor reports tell which slot an
 * unnumbered colour belongs to, and the reports after the seventeenth are the repeat test. Keys
 * mixed in among the answers must come out of otherInput unchanged and in order.
 */
#include "frontend/terminal_probe.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "frontend/profile_detection.h"

namespace {

using frontend::ProbeReader;

// The answers of a terminal that answers for every slot (xterm, st, VTE, kitty, mlterm): each
// slot's colour, then the fence, and the test colour after the last slot's fence.
std::string fencedSlots(bool numbered, int first = 0, int last = 15) {
    // A range that holds no slot, such as 99 to 99, gives sixteen bare fences: a terminal that
    // reports its cursor but no colours. A fence is six bytes long, so substr(6) on a result that
    // starts at slot 1 cuts off slot 0's lone fence. A case can then put its own answer and fence
    // for slot 0 in front without shifting the other slots.
    std::string s;
    for (int slot = 0; slot < 16; ++slot) {
        if (slot >= first && slot <= last) {
            // The slot's hex digit, doubled, opens the red part, so a colour filed under the wrong
            // slot shows: slot 10 gives rgb:aa00/0000/ffff. Without numbers, only the place among
            // the fences tells which slot answered.
            s += "\x1b]4;" + (numbered ? std::to_string(slot) + ";" : std::string()) +
                 "rgb:" + std::string(2, "0123456789abcdef"[slot]) + "00/0000/ffff\a";
        }
        // A silent slot gets its fence too. Without it, a theme's unnumbered slots 3 to 9 would
        // look like slots 0 to 6 to a reader that counts fences.
        s += "\x1b[3;1R";
    }
    return s;
}
// A cursor report for row 3, column 1, the reply to the \x1b[6n that follows each colour question.
// The two strings below are built from it, and globals in one source file are initialised in the
// order they are defined, so it has to stay above them.
const std::string fence = "\x1b[3;1R";
// Slot 1 answering with the test colour. Placed after the sixteen slots it forms a seventeenth
// group, which sets it apart from the colour slot 1 held before the test.
const std::string readBack = "\x1b]4;1;rgb:1212/3434/5656\a" + fence;
const std::string unnumberedReadBack = "\x1b]4;rgb:1212/3434/5656\a" + fence;
// The cursor after "x" and two repeats, and after a wide character and two repeats.
const std::string repeated = "\x1b[3;4R\x1b[3;4R";

// The text keeps the digits as the terminal sent them: rgb:0/c/0 is expected back in that form,
// not widened to four digits a part.
std::string slotText(const ProbeReader& reader, int slot) {
    const auto s = reader.slotsBefore()[slot];
    return s ? s->text() : "-";
}

// Checking one slot's value would miss colours wrongly given to other slots; the count catches
// those.
int slotsKnown(const ProbeReader& reader) {
    int n = 0;
    for (const auto& s : reader.slotsBefore())
        n += s.has_value();
    return n;
}

// The palette and the slots are separate findings. A fresh tmux pane has a working palette with no
// slot known, while a palette that refuses changes can still tell all sixteen colours, so each
// case states both.
TEST(ProbeReader, TellsEachSlotsColourAndWhetherThePaletteTakesChanges) {
    struct Case {
        const char* what;
        std::vector<std::string> pieces;  // as reads bring them
        // True when the answer after the last slot's fence, or without fences a second answer for
        // slot 1, lies close to 1212/3434/5656.
        bool palette;
        int known;          // slots whose colour came
        int slot;           // one of them, and what it held
        std::string value;  // "-" when nothing came for it
        // What the reader hands back as typed input. Where a case leaves it empty, the test also
        // proves that no part of a dropped answer turns into keys.
        std::string other = "";
    };
    // Three cases bracket the tolerance: 1414/3232/5454 is 0x0202 off in each part and passes,
    // 2020/4040/6060 is at least 0x0a0a off and fails, and 9999 in blue fails although red and
    // green are exact, so near parts do not make up for a far one. In the CAN case the literal is
    // split after \x18 because a C++ hex escape takes in every hex digit that follows, and 111
    // would become part of it.
    const Case cases[] = {
        {"every slot numbered, the test colour read back",
         {fencedSlots(true) + readBack + "\x1b[?62c"},
         true,
         16,
         5,
         "rgb:5500/0000/ffff"},
        // tmux answers only for slots a program set, without their numbers: here none, and
        // the only colour is the test colour, which is no slot's colour before.
        {"a fresh tmux pane",
         {fencedSlots(false, 99, 99) + unnumberedReadBack + "\x1b[?1;2c"},
         true,
         0,
         1,
         "-"},
        {"a tmux pane where a theme set slots 3 to 9, unnumbered",
         {fencedSlots(false, 3, 9) + unnumberedReadBack + "\x1b[?1;2c"},
         true,
         7,
         9,
         "rgb:9900/0000/ffff"},
        {"a slot that held the test colour already is still its colour before",
         {"\x1b]4;0;rgb:0/0/0\a" + fence + "\x1b]4;1;rgb:1212/3434/5656\a" + fence +
          fencedSlots(true, 99, 99).substr(2 * fence.size()) + readBack + "\x1b[?62c"},
         true,
         2,
         1,
         "rgb:1212/3434/5656"},
        {"a palette that kept its old colour",
         {fencedSlots(true) + "\x1b]4;1;rgb:1100/0000/ffff\a" + fence + "\x1b[?62c"},
         false,
         16,
         1,
         "rgb:1100/0000/ffff"},
        // With no cursor reports the numbers alone say which slot: the second answer for slot
        // 1 is the test colour.
        {"no fences, numbered",
         {"\x1b]4;1;rgb:cdcd/0000/0000\x1b\\\x1b]4;2;rgb:0/c/0\x1b\\"
          "\x1b]4;1;rgb:12/34/56\x1b\\\x1b[?1;2c"},
         true,
         2,
         2,
         "rgb:0/c/0"},
        {"no fences, numbered twice: the first answer is what the slot held",
         {"\x1b]4;2;rgb:0/c/0\x1b\\\x1b]4;2;rgb:c/0/0\x1b\\\x1b[?1;2c"},
         false,
         1,
         2,
         "rgb:0/c/0"},
        {"no fences, unnumbered: no slot is known",
         {"\x1b]4;rgb:cdcd/0000/0000\a\x1b]4;rgb:1212/3434/5656\a\x1b[?1;2c"},
         false,
         0,
         1,
         "-"},
        {"a test colour further off than a terminal's rounding",
         {fencedSlots(true) + "\x1b]4;1;rgb:2020/4040/6060\a" + fence + "\x1b[?62c"},
         false,
         16,
         1,
         "rgb:1100/0000/ffff"},
        {"a test colour off in blue alone",
         {fencedSlots(true) + "\x1b]4;1;rgb:1212/3434/9999\a" + fence + "\x1b[?62c"},
         false,
         16,
         1,
         "rgb:1100/0000/ffff"},
        {"a slot that held the test colour before is not the test read back",
         {[] {
             // Slot 3 gets the test colour in place of its own, while slot 1 answers the test with
             // its old colour. A reader that accepted the test colour anywhere in the stream would
             // call this palette working. The replace needs find to succeed: if the format in
             // fencedSlots changes, it throws std::out_of_range.
             std::string s = fencedSlots(true);
             const std::string three = "\x1b]4;3;rgb:3300/0000/ffff\a";
             return s.replace(s.find(three), three.size(), "\x1b]4;3;rgb:1212/3434/5656\a");
         }() +
          "\x1b]4;1;rgb:1100/0000/ffff\a" + fence + "\x1b[?62c"},
         false,
         16,
         3,
         "rgb:1212/3434/5656"},
        {"a test colour within it",
         {fencedSlots(true) + "\x1b]4;1;rgb:1414/3232/5454\a" + fence + "\x1b[?62c"},
         true,
         16,
         1,
         "rgb:1100/0000/ffff"},
        {"an answer whose slot number is empty is none",
         {"\x1b]4;;rgb:1100/0000/0000\a" + fence + fencedSlots(true, 1).substr(6) + readBack +
          "\x1b[?62c"},
         true,
         15,
         0,
         "-"},
        {"no palette answers at all",
         {fencedSlots(true, 99, 99) + fence + "\x1b[?6c"},
         false,
         0,
         0,
         "-"},
        {"answers cut between reads",
         {"\x1b]4;0;rgb:00", "00/0000/ffff\a\x1b", "[3;1R" + fencedSlots(true, 1).substr(6),
          readBack.substr(0, 9), readBack.substr(9) + "\x1b[?6", "2c"},
         true,
         16,
         0,
         "rgb:0000/0000/ffff"},
        {"keys typed before, between and after",
         {"a" + fencedSlots(true) + "b" + readBack + "\x1b[?62cc\x1b[A"},
         true,
         16,
         15,
         "rgb:ff00/0000/ffff",
         "abc\x1b[A"},
        // A terminal's parser drops a string that CAN or SUB cuts, and one that an ESC breaks
        // off; so does the reader, and nothing of them becomes a key or goes back.
        {"CAN inside an answer",
         {"\x1b]4;0;rgb:1\x18"
          "111/0000/0000\a" +
          fencedSlots(true, 1) + readBack + "\x1b[?62c"},
         true,
         15,
         0,
         "-",
         "111/0000/0000\a"},
        {"SUB inside an answer",
         {fence + "\x1b]4;1;rgb:ff\x1a" + fencedSlots(true, 2).substr(6) + readBack + "\x1b[?62c"},
         true,
         14,
         1,
         "-"},
        {"an ESC inside an answer begins the next",
         {"\x1b]4;0;rgb:12\x1b]4;0;rgb:ab/cd/ef\a" + fence + fencedSlots(true, 1).substr(6) +
          readBack + "\x1b[?62c"},
         true,
         16,
         0,
         "rgb:ab/cd/ef"},
        {"a colour that is no colour",
         {"\x1b]4;0;rgb:12/34/5g\a\x1b]4;0;rgb:12/34\a\x1b]4;0;rgb:12345/0/0\a\x1b]4;0;#123456\a" +
          fence + fencedSlots(true, 1).substr(6) + readBack + "\x1b[?62c"},
         true,
         15,
         0,
         "-"},
        {"a string that never ends is dropped",
         {"\x1b]4;0;rgb:" + std::string(300, '1') + fencedSlots(true, 1) + readBack + "\x1b[?62c"},
         true,
         15,
         0,
         "-"},
        {"nothing but keys yet", {"xy"}, false, 0, 0, "-", "xy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProbeReader reader;
        // All pieces of a case go to one reader, which must carry an unfinished sequence over to
        // the next feed. In the cut case, rgb:00 ends the first piece and 00/0000/ffff begins the
        // second, and slot 0 must still come out as rgb:0000/0000/ffff.
        for (const std::string& piece : c.pieces)
            reader.feed(piece);
        // The keys-only case is recognised by its text. It is the one case without an attributes
        // reply, so the reader must still be waiting; changing that text means changing this
        // condition.
        EXPECT_EQ(reader.done(), c.pieces.size() > 1 || c.pieces[0] != "xy");
        EXPECT_EQ(reader.paletteWorks(), c.palette);
        EXPECT_EQ(slotsKnown(reader), c.known);
        EXPECT_EQ(slotText(reader, c.slot), c.value);
        EXPECT_EQ(reader.otherInput(), c.other);
    }
}

TEST(ProbeReader, ReadsMarginsRepeatsAndTheTerminalsName) {
    struct Case {
        const char* what;
        std::string answers;  // after the slots' answers and the fences
        // Margins follow the report on mode 69: 1 (set) and 2 (reset) count as usable, 0 (unknown)
        // and 4 (permanently off) do not. The two repeat flags come from the first and the second
        // cursor report after the fences. Column 4 means both repeats were drawn; 2 or 3 means at
        // least one was not.
        bool margins, repeat, wide;
        std::string version;
        std::string other = "";
    };
    // A rejected name leaves the version empty, yet its bytes must not come back as keys. In the
    // overlong DCS, yy stands between a BEL and the ST: a reader that stopped at the BEL would
    // hand yy back as typed input.
    const Case cases[] = {
        {"margins known, repeats of both",
         "\x1b[?69;2$y\x1bP>|XTerm(379)\x1b\\" + repeated + "\x1b[?64;1;2c", true, true, true,
         "XTerm(379)"},
        {"margins set", "\x1b[?69;1$y\x1b[3;4R\x1b[3;2R\x1b[?62c", true, true, false, ""},
        {"margins known but off", "\x1b[?69;4$y\x1b[3;2R\x1b[3;2R\x1b[?6c", false, false, false,
         ""},
        {"margins unknown", "\x1b[?69;0$y\x1b[?6c", false, false, false, ""},
        {"no cursor reports after the fences", "\x1b[?6c", false, false, false, ""},
        {"tmux's name", "\x1bP>|tmux 3.3a\x1b\\" + repeated + "\x1b[?1;2c", false, true, true,
         "tmux 3.3a"},
        {"a name that does not print is no name", "\x1bP>|kit\x07ty\x1b\\\x1b[?62c", false, false,
         false, ""},
        {"another DCS is no name", "\x1bP1$r0m\x1b\\\x1b[?62c", false, false, false, ""},
        {"nor one past ASCII", "\x1bP>|XTerm\xc3\xa9\x1b\\\x1b[?62c", false, false, false, ""},
        {"a repeat that moved the cursor by one", "\x1b[3;3R\x1b[3;3R\x1b[?62c", false, false,
         false, ""},
        // Dropped as it comes once it is longer than any answer: a DCS goes on to its ST,
        // past a BEL, which ends only an OSC.
        {"a DCS too long to be an answer", "\x1bP" + std::string(300, 'x') + "\ayy\x1b\\\x1b[?62c",
         false, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProbeReader reader;
        // The slots and the read-back have to come first. Repeat reports have the same form as
        // fences, so only their place after the seventeenth tells them apart.
        reader.feed(fencedSlots(true) + readBack + c.answers);
        EXPECT_TRUE(reader.done());
        EXPECT_EQ(reader.leftRightMargins(), c.margins);
        EXPECT_EQ(reader.repeatWorks(), c.repeat);
        EXPECT_EQ(reader.repeatWideWorks(), c.wide);
        EXPECT_EQ(reader.version(), c.version);
        EXPECT_EQ(reader.otherInput(), c.other);
    }
}

// The probe reads a byte at a time, so as not to read past the last answer into keys typed
// after it: cut anywhere, the answers read the same, over both rounds.
TEST(ProbeReader, AnswersReadTheSameHoweverTheyAreCut) {
    // Size reports give height before width: 6;18;9 is a cell 9 wide and 18 high, and 4;450;720 an
    // area 720 wide and 450 high, which is 80 by 25 such cells. The attributes reply must stay
    // last, since the loop takes first.size() as the end of the round.
    const std::string first = fencedSlots(true) + readBack +
                              "\x1b[?69;2$y\x1bP>|kitty(0.26.5)\x1b\\" + repeated +
                              "\x1b[6;18;9t\x1b[4;450;720t\x1b[?62;4c";
    // This round brings only kitty's answer and its own attributes reply. The checks after it also
    // read the first round's findings, so those must survive startNextRound.
    const std::string second = "\x1b_Gi=31;OK\x1b\\\x1b[?62;4c";
    const std::string answers = first + second;
    for (size_t cut = 0; cut <= answers.size(); ++cut) {
        SCOPED_TRACE(cut);
        ProbeReader reader;
        for (size_t at = 0; at < answers.size(); ++at) {
            reader.feed(std::string_view(answers).substr(at, 1));
            // The byte that completes the attributes reply must make the reader done at once, and
            // the next round has to start before any byte of the second string is fed.
            if (at + 1 == first.size()) {
                ASSERT_TRUE(reader.done());
                reader.startNextRound();
            }
            // With cut at 1 the empty read falls between the opening ESC and its bracket, where a
            // reader that took an empty read for the end of input would give up the sequence.
            if (at + 1 == cut)
                reader.feed("");  // a read that brought nothing new
        }
        // A key typed after the last reply must leave the reader done. Finding q alone in
        // otherInput also shows that no byte of an answer leaked out on the way.
        reader.feed("q");
        EXPECT_TRUE(reader.done());
        EXPECT_TRUE(reader.paletteWorks());
        EXPECT_EQ(slotsKnown(reader), 16);
        EXPECT_TRUE(reader.leftRightMargins());
        EXPECT_TRUE(reader.kittyGraphics());
        EXPECT_TRUE(reader.repeatWorks());
        EXPECT_TRUE(reader.repeatWideWorks());
        EXPECT_TRUE(reader.sixel());
        EXPECT_EQ(reader.version(), "kitty(0.26.5)");
        EXPECT_EQ(reader.cellWidth(), 9);
        EXPECT_EQ(reader.areaWidth(), 720);
        EXPECT_EQ(reader.otherInput(), "q");
        if (cut > 0)
            break;  // a byte at a time covers every cut; the loop checks the whole piece too
    }
    // The other extreme, each round in one piece. Byte by byte, a feed completes at most one
    // answer, so a reader that stopped after the first answer in a feed would go unnoticed above.
    ProbeReader whole;
    whole.feed(first);
    whole.startNextRound();
    whole.feed(second);
    EXPECT_TRUE(whole.kittyGraphics());
    EXPECT_EQ(whole.otherInput(), "");
}

// No slots or fences come first here: picture answers must be read however few fences have been
// counted, and an attributes reply alone must complete the round.
TEST(ProbeReader, ReadsWhatTerminalsSayOfPictures) {
    struct Case {
        const char* what;
        std::vector<std::string> pieces;  // as reads bring them
        bool kitty, iterm, sixel;
        // Taken from the reply that begins with 6, so 6;20;10 gives width 10 and height 20. A zero
        // in one voids both, as in 6;0;10. iTerm2's ReportCellSize sets only its own flag and
        // leaves these at zero.
        int cellWidth, cellHeight;
        std::string other;
        // Taken from the reply that begins with 4. The one that begins with 8 counts characters:
        // it fills neither field, but is still kept out of the typed input.
        int areaWidth = 0, areaHeight = 0;
    };
    // Attribute 4 must stand as a whole number, so 64;42;14 is no sixel. With its carriage return
    // skipped, \x1b[?6\r2;4c would read as a sixel terminal's reply; instead it goes back whole as
    // input, and the reply after it ends the round.
    const Case cases[] = {
        {"kitty: its query taken, a cell's size",
         {"\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t\x1b[?62;22c"},
         true,
         false,
         false,
         10,
         20,
         ""},
        {"a kitty answer cut between reads",
         {"\x1b_Gi=3", "1;OK\x1b", "\\\x1b[6;2", "0;10t\x1b[?62c"},
         true,
         false,
         false,
         10,
         20,
         ""},
        {"the query refused",
         {"\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?62;4c"},
         false,
         false,
         true,
         0,
         0,
         ""},
        {"sixel among the attributes", {"\x1b[?63;1;2;4;6;9;15;22c"}, false, false, true, 0, 0, ""},
        {"attribute 4 only as part of a number",
         {"\x1b[?64;42;14c"},
         false,
         false,
         false,
         0,
         0,
         ""},
        {"sixel as the last attribute", {"\x1b[?62;4c"}, false, false, true, 0, 0, ""},
        {"the iTerm2 protocol's cell size, with ST",
         {"\x1b]1337;ReportCellSize=17.00;8.00;2.00\x1b\\\x1b[?62;4c"},
         false,
         true,
         true,
         0,
         0,
         ""},
        {"the same with BEL",
         {"\x1b]1337;ReportCellSize=16.0;7.0\a\x1b[?62c"},
         false,
         true,
         false,
         0,
         0,
         ""},
        {"a cell of no size", {"\x1b[6;0;10t\x1b[?62c"}, false, false, false, 0, 0, ""},
        {"the text area, as VTE tells it",
         {"\x1b[4;575;800t\x1b[8;25;80t\x1b[?65;1;9c"},
         false,
         false,
         false,
         0,
         0,
         "",
         800,
         575},
        {"keys around the answers",
         {"a\x1b_Gi=31;OK\x1b\\b\x1b[6;16;8tc\x1b[?62;4cd"},
         true,
         false,
         true,
         8,
         16,
         "abcd"},
        {"a control byte inside an answer makes it typed input",
         {"\x1b[?6\r2;4c\x1b[?62c"},
         false,
         false,
         false,
         0,
         0,
         "\x1b[?6\r2;4c"},
        {"a key that ends in R is no report",
         {"\x1b[R\x1b[?1;2c"},
         false,
         false,
         false,
         0,
         0,
         "\x1b[R"},
        {"nothing of pictures", {"\x1b[?1;2c"}, false, false, false, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProbeReader reader;
        for (const std::string& piece : c.pieces)
            reader.feed(piece);
        EXPECT_TRUE(reader.done());
        EXPECT_EQ(reader.kittyGraphics(), c.kitty);
        EXPECT_EQ(reader.itermCellSize(), c.iterm);
        EXPECT_EQ(reader.sixel(), c.sixel);
        EXPECT_EQ(reader.cellWidth(), c.cellWidth);
        EXPECT_EQ(reader.cellHeight(), c.cellHeight);
        EXPECT_EQ(reader.areaWidth(), c.areaWidth);
        EXPECT_EQ(reader.areaHeight(), c.areaHeight);
        EXPECT_EQ(reader.otherInput(), c.other);
    }
}

// The cases pin this order: kitty's answer, then iTerm2 by its cell size or its name, then sixel,
// then symbols. The name counts without any answer, except inside tmux or screen, where programs
// inherit the outer terminal's variables although tmux or screen does the drawing.
TEST(GraphicsChoice, TheAnswersAndTheEnvironmentChooseHowPicturesGo) {
    using frontend::GraphicsProtocol;
    struct Case {
        const char* what;
        frontend::GraphicsAnswers answers;  // kitty, iTerm2 cell size, sixel
        std::map<std::string, std::string> env;
        GraphicsProtocol chosen;
    };
    const Case cases[] = {
        {"nothing answered",
         {false, false, false},
         {{"TERM", "xterm-256color"}},
         GraphicsProtocol::Symbols},
        {"sixel only", {false, false, true}, {{"TERM", "xterm-256color"}}, GraphicsProtocol::Sixel},
        {"kitty before sixel",
         {true, false, true},
         {{"TERM", "xterm-kitty"}},
         GraphicsProtocol::Kitty},
        {"kitty before iTerm2",
         {true, true, true},
         {{"TERM_PROGRAM", "WezTerm"}},
         GraphicsProtocol::Kitty},
        {"iTerm2's cell size before sixel",
         {false, true, true},
         {{"TERM", "xterm-256color"}},
         GraphicsProtocol::Iterm},
        {"iTerm2 by its name, unasked",
         {false, false, true},
         {{"TERM_PROGRAM", "iTerm.app"}},
         GraphicsProtocol::Iterm},
        {"iTerm2 by the name it passes over ssh",
         {false, false, false},
         {{"LC_TERMINAL", "iTerm2"}},
         GraphicsProtocol::Iterm},
        {"iTerm2's name inside tmux, which answers for itself",
         {false, false, false},
         {{"TERM_PROGRAM", "iTerm.app"}, {"TMUX", "/tmp/tmux-0/default,1,0"}},
         GraphicsProtocol::Symbols},
        {"iTerm2's name inside screen",
         {false, false, false},
         {{"LC_TERMINAL", "iTerm2"}, {"TERM", "screen-256color"}},
         GraphicsProtocol::Symbols},
        {"a tmux that draws sixels says so itself",
         {false, false, true},
         {{"TERM", "tmux-256color"}, {"TMUX", "x"}, {"LC_TERMINAL", "iTerm2"}},
         GraphicsProtocol::Sixel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Gives null for a name that is not set, as getenv does, so the result does not depend on
        // where the tests run. The pointer leads into c.env, which outlives the call.
        const auto env = [&c](const char* name) -> const char* {
            const auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(frontend::chooseGraphics(c.answers, env), c.chosen);
    }
}

// Without answers sixel is not chosen in any case here: TERM can name kitty, TERM_PROGRAM can name
// iTerm2, and the rest, an empty environment included, fall back to symbols.
TEST(GraphicsChoice, UnaskedTheEnvironmentAloneChooses) {
    using frontend::GraphicsProtocol;
    struct Case {
        std::map<std::string, std::string> env;
        GraphicsProtocol chosen;
    };
    const Case cases[] = {
        {{{"TERM", "xterm-kitty"}}, GraphicsProtocol::Kitty},
        {{{"TERM", "xterm-256color"}, {"TERM_PROGRAM", "iTerm.app"}}, GraphicsProtocol::Iterm},
        {{{"TERM", "xterm-256color"}}, GraphicsProtocol::Symbols},
        {{{"TERM", "linux"}}, GraphicsProtocol::Symbols},
        {{}, GraphicsProtocol::Symbols},
    };
    for (const Case& c : cases) {
        const auto env = [&c](const char* name) -> const char* {
            const auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        // The map is sorted by name, so a failure prints TERM's value even where TERM_PROGRAM
        // decides the case. The empty map needs its own branch, as it has no first entry to read.
        EXPECT_EQ(frontend::graphicsFromEnvironment(env), c.chosen)
            << (c.env.empty() ? "" : c.env.begin()->second);
    }
}

// Each slot is asked on its own and fenced, the test colour is set only after the last slot
// was asked, the questions of pictures come before the line the probe erases (which takes with
// it what a terminal that knows none of them may print), and DA1 ends each round. tmux takes
// kitty's query for a title: it is not in the first round.
TEST(ProbeQuery, AsksEachSlotApartBeforeTheTestAndEndsWithTheAttributes) {
    const std::string q = frontend::firstProbeRound();
    size_t at = 0;
    for (int slot = 0; slot < 16; ++slot) {
        const std::string question = "\x1b]4;" + std::to_string(slot) + ";?\a\x1b[6n";
        // Comparing with the running offset proves the questions stand back to back from the very
        // start. Slots 0 to 9 take 12 bytes each and 10 to 15 take 13, so the test colour is
        // expected at 198.
        EXPECT_EQ(q.find(question), at) << slot;
        at += question.size();
    }
    EXPECT_EQ(q.find("\x1b]4;1;#"), at) << "the test colour after every slot was asked";
    const size_t erase = q.rfind("\r\x1b[K");
    // This has to stop the test: npos is larger than any position found, so without an erase the
    // comparisons below would all pass.
    ASSERT_NE(erase, std::string::npos);
    // The reply to this question completes the round, so an answer to anything asked later would
    // reach a reader that is already done.
    EXPECT_EQ(q.rfind("\x1b[c"), q.size() - 3) << "DA1 last";
    for (const std::string_view question : {"\x1b]1337;ReportCellSize\a", "\x1b[16t", "\x1b[14t"}) {
        const size_t found = q.find(question);
        ASSERT_NE(found, std::string::npos) << question;
        EXPECT_LT(found, erase) << question;
    }
    // The opening two bytes of kitty's query are enough to look for, whatever the rest of it says.
    EXPECT_EQ(q.find("\x1b_"), std::string::npos);
    const std::string_view second = frontend::secondProbeRound;
    // The 31 is the id that comes back in the answer, as in the \x1b_Gi=31;OK fed to the reader in
    // the tests above.
    EXPECT_TRUE(second.starts_with("\x1b_Gi=31,"));
    EXPECT_TRUE(second.ends_with("\r\x1b[K\x1b[c"));
}

}  // namespace

namespace {

// What --help tells of this terminal names the way pictures go.
TEST(ProfileDescription, SaysHowPicturesGo) {
    using frontend::GraphicsProtocol;
    const std::pair<GraphicsProtocol, std::string> cases[] = {
        {GraphicsProtocol::Symbols, "; pictures in block symbols"},
        {GraphicsProtocol::Sixel, "; pictures in sixels"},
        {GraphicsProtocol::Kitty, "; pictures in kitty's graphics protocol"},
        {GraphicsProtocol::Iterm, "; pictures in iTerm2's inline images"},
    };
    for (const auto& [protocol, words] : cases) {
        // Only the graphics differ from a default profile, so the opening words are the same for
        // each protocol. The picture words are matched at the very end: a clause added after them
        // in describeProfile fails this test, one added in the middle does not.
        frontend::TerminalProfile p;
        p.graphics = protocol;
        EXPECT_TRUE(frontend::describeProfile(p).ends_with(words)) << words;
        EXPECT_TRUE(frontend::describeProfile(p).starts_with("direct (24-bit colour)"));
    }
}

}  // namespace
