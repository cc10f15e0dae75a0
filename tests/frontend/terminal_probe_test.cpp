#include "frontend/terminal_probe.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "frontend/profile_detection.h"

namespace {

using frontend::ProbeReader;

TEST(ProbeReader, ReadsWhatTerminalsAnswer) {
    struct Case {
        const char* what;
        std::vector<std::string> pieces;  // as reads bring them
        bool done, palette, margins;
        std::string other;
    };
    // Each terminal that takes palette changes answers twice: slot 1 as it was, then the
    // test colour.
    const std::string before = "\x1b]4;1;rgb:cdcd/0000/0000\a";
    // The cursor after "x" and two repeats of it, then after a wide character and two repeats.
    struct Repeats {
        std::vector<std::string> pieces;
        bool repeat, wide;
    };
    const Repeats repeats[] = {
        {{"\x1b[12;4R\x1b[12;4R\x1b[?62c"}, true, true},
        {{"\x1b[12;4R\x1b[12;2R\x1b[?62c"}, true, false},
        {{"\x1b[12;2R\x1b[12;2R\x1b[?62c"}, false, false},
        {{"\x1b[1", "2;4", "R\x1b[12;4", "R\x1b[?62c"}, true, true},
        {{"\x1b[?62c"}, false, false},
    };
    for (const Repeats& r : repeats) {
        ProbeReader reader;
        for (const std::string& piece : r.pieces)
            reader.feed(piece);
        EXPECT_TRUE(reader.done());
        EXPECT_EQ(reader.repeatWorks(), r.repeat) << r.pieces[0];
        EXPECT_EQ(reader.repeatWideWorks(), r.wide) << r.pieces[0];
        EXPECT_EQ(reader.otherInput(), "");
    }
    const Case cases[] = {
        {"a terminal with all of it",
         {before + "\x1b]4;1;rgb:1212/3434/5656\a\x1b[?69;2$y\x1b[?62;22c"},
         true,
         true,
         true,
         ""},
        {"the colour with ST and one digit a component",
         {"\x1b]4;1;rgb:c/0/0\x1b\\\x1b]4;1;rgb:1/3/5\x1b\\\x1b[?1;2c"},
         true,
         false,
         false,
         ""},
        {"two digits, ST",
         {"\x1b]4;1;rgb:cd/00/00\x1b\\\x1b]4;1;rgb:12/34/56\x1b\\\x1b[?1;2c"},
         true,
         true,
         false,
         ""},
        {"no slot number in the answers",
         {"\x1b]4;rgb:cdcd/0000/0000\a\x1b]4;rgb:1212/3434/5656\a\x1b[?1;2c"},
         true,
         true,
         false,
         ""},
        {"a palette that kept its old colour",
         {before + "\x1b]4;1;rgb:cdcd/0000/0000\a\x1b[?1;2c"},
         true,
         false,
         false,
         ""},
        {"one answer only", {"\x1b]4;1;rgb:1212/3434/5656\a\x1b[?1;2c"}, true, false, false, ""},
        {"margins known but off", {"\x1b[?69;4$y\x1b[?6c"}, true, false, false, ""},
        {"margins unknown", {"\x1b[?69;0$y\x1b[?6c"}, true, false, false, ""},
        {"answers cut between reads",
         {before + "\x1b]4;1;rgb:12", "12/3434/5656", "\a\x1b[?6", "9;1$y\x1b", "[?62c"},
         true,
         true,
         true,
         ""},
        {"keys typed before, between and after",
         {"a" + before + "\x1b]4;1;rgb:1212/3434/5656\ab\x1b[?62cc\x1b[A"},
         true,
         true,
         false,
         "abc\x1b[A"},
        {"nothing but keys yet", {"xy"}, false, false, false, "xy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProbeReader reader;
        for (const std::string& piece : c.pieces)
            reader.feed(piece);
        EXPECT_EQ(reader.done(), c.done);
        EXPECT_EQ(reader.paletteWorks(), c.palette);
        EXPECT_EQ(reader.leftRightMargins(), c.margins);
        EXPECT_EQ(reader.otherInput(), c.other);
    }
    ProbeReader reader;
    reader.feed("\x1b]4;1;rgb:cdcd/0000/0000\a\x1b]4;1;rgb:1212/3434/5656\a\x1b[?62c");
    EXPECT_EQ(reader.slotBefore(), "rgb:cdcd/0000/0000") << "to put back";
}

// The probe reads a byte at a time, so as not to read past the last answer into keys typed
// after it: every answer cut anywhere is still an answer.
TEST(ProbeReader, AnswersFedAByteAtATime) {
    const std::string answers =
        "\x1b]4;1;rgb:cdcd/0000/0000\a\x1b]4;1;rgb:1212/3434/5656\x1b\\\x1b[?69;2$y"
        "\x1b_Gi=31;OK\x1b\\\x1b[6;18;9t\x1b[3;4R\x1b[3;4R\x1b[?62;4c";
    ProbeReader reader;
    for (const char c : answers + "q")
        reader.feed(std::string_view(&c, 1));
    EXPECT_TRUE(reader.done());
    EXPECT_TRUE(reader.paletteWorks());
    EXPECT_TRUE(reader.leftRightMargins());
    EXPECT_TRUE(reader.kittyGraphics());
    EXPECT_TRUE(reader.repeatWorks());
    EXPECT_TRUE(reader.repeatWideWorks());
    EXPECT_TRUE(reader.sixel());
    EXPECT_EQ(reader.cellWidth(), 9);
    EXPECT_EQ(reader.otherInput(), "q");
}

TEST(ProbeReader, ReadsWhatTerminalsSayOfPictures) {
    struct Case {
        const char* what;
        std::vector<std::string> pieces;  // as reads bring them
        bool kitty, iterm, sixel;
        int cellWidth, cellHeight;
        std::string other;
    };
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
        {"keys around the answers",
         {"a\x1b_Gi=31;OK\x1b\\b\x1b[6;16;8tc\x1b[?62;4cd"},
         true,
         false,
         true,
         8,
         16,
         "abcd"},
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
        EXPECT_EQ(reader.otherInput(), c.other);
    }
}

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
        const auto env = [&c](const char* name) -> const char* {
            const auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(frontend::chooseGraphics(c.answers, env), c.chosen);
    }
}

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
        EXPECT_EQ(frontend::graphicsFromEnvironment(env), c.chosen)
            << (c.env.empty() ? "" : c.env.begin()->second);
    }
}

// The questions of pictures come before the primary attributes, whose answer ends the probe,
// and before the line the probe erases, which takes with it what a terminal that knows none of
// them may print.
TEST(ProbeQuery, AsksOfPicturesBeforeTheEraseAndTheEnd) {
    const std::string_view q = frontend::probeQuery;
    const size_t erase = q.rfind("\r\x1b[K"), end = q.rfind("\x1b[c");
    ASSERT_NE(erase, std::string_view::npos);
    EXPECT_EQ(end, q.size() - 3) << "DA1 last";
    for (const std::string_view question :
         {"\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\", "\x1b]1337;ReportCellSize\a", "\x1b[16t"}) {
        const size_t at = q.find(question);
        ASSERT_NE(at, std::string_view::npos) << question;
        EXPECT_LT(at, erase) << question;
    }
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
        frontend::TerminalProfile p;
        p.graphics = protocol;
        EXPECT_TRUE(frontend::describeProfile(p).ends_with(words)) << words;
        EXPECT_TRUE(frontend::describeProfile(p).starts_with("direct (24-bit colour)"));
    }
}

}  // namespace
