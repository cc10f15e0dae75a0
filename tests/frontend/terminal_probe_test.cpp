#include "frontend/terminal_probe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

}  // namespace
