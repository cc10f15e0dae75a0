// The tests' terminal is the renderer's judge: where it keeps margins or fills as xterm does
// and libvterm alone does not, a fault in it would pass faults in the renderer.
#include "tests/frontend/emulated_terminal.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testing_support::EmulatedTerminal;

TEST(EmulatedTerminal, KeepsTheMarginsAsXtermDoes) {
    struct Case {
        const char* what;
        std::string bytes;
        int row, column;  // where the cursor ends, 0-based
    };
    const std::string region = "\x1b[5;20r";
    const std::string sides = "\x1b[?69h\x1b[5;60s";
    const Case cases[] = {
        {"up from the top margin stops there", region + "\x1b[5;10H\x1b[2A", 4, 9},
        {"up from above the region goes on", region + "\x1b[4;10H\x1b[2A", 1, 9},
        {"down from the bottom margin stops there", region + "\x1b[20;10H\x1b[3B", 19, 9},
        {"down from below the region goes on", region + "\x1b[21;10H\x1b[3B", 23, 9},
        {"down from inside stops at the bottom margin", region + "\x1b[10;10H\x1b[30B", 19, 9},
        {"a return inside the sides goes to the left margin", sides + "\x1b[1;30H\r", 0, 4},
        {"a return from the left margin stays there", sides + "\x1b[1;5H\r", 0, 4},
        {"a return left of the margin goes to column 0", sides + "\x1b[1;3H\r", 0, 0},
        {"right from inside stops at the right margin", sides + "\x1b[1;30H\x1b[50C", 0, 59},
        {"left from inside stops at the left margin", sides + "\x1b[1;30H\x1b[50D", 0, 4},
        {"right from past the margin goes to the last column", sides + "\x1b[1;70H\x1b[50C", 0, 79},
        {"a character on the right margin waits to wrap", sides + "\x1b[1;60Hx", 0, 59},
        {"the next goes to the left margin of the next row", sides + "\x1b[1;60Hxy", 1, 5},
        {"without the sides' mode the margins are the screen's",
         "\x1b[?69h\x1b[5;60s\x1b[?69l\x1b[1;30H\r", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EmulatedTerminal term;
        term.feed(c.bytes);
        EXPECT_EQ(term.cursor().row, c.row);
        EXPECT_EQ(term.cursor().col, c.column);
    }
    EmulatedTerminal term;
    term.feed(sides + "\x1b[1;60Hxy");
    EXPECT_EQ(term.text(58, 0, 3), U" x ");
    EXPECT_EQ(term.ch(4, 1), U'y');
}

TEST(EmulatedTerminal, ACharacterCutBetweenWritesIsOneCharacter) {
    EmulatedTerminal term;
    term.feed("a\xe2");
    term.feed("\x88\x99 b c");
    EXPECT_EQ(term.text(0, 0, 6), U"a\u2219 b c");
}

TEST(EmulatedTerminal, WithoutBackgroundColourEraseFillsWithItsOwnBackground) {
    const machine::Rgb own{0x5A, 0x0F, 0x3C};
    for (const bool erases : {true, false}) {
        SCOPED_TRACE(erases);
        EmulatedTerminal term(25, 80, erases);
        term.feed("\x1b[44m\x1b[S\x1b[H\x1b[3X\x1b[2;1H\x1b[41mz");
        const machine::Rgb blue = term.slot(4), red = term.slot(1);
        EXPECT_EQ(term.bg(0, 24), erases ? blue : own) << "a scroll's fill";
        EXPECT_EQ(term.bg(0, 0), erases ? blue : own) << "an erase";
        EXPECT_EQ(term.bg(3, 0), term.bg(79, 1)) << "only the cells erased";
        EXPECT_EQ(term.bg(0, 1), red) << "the pen is kept";
        EXPECT_EQ(term.ch(0, 1), U'z');
    }
}

}  // namespace
