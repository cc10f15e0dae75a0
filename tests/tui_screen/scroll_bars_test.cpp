#include <gtest/gtest.h>

#include <string>

#include "tests/tui_screen/screen_fixture.h"
#include "tui/screen/scroll_bar_chars.h"

using namespace testing_support;

namespace {
constexpr char up = '\x18', down = '\x19', left = '\x1B', right = '\x1A';
constexpr char thumb = '\x08', track = '\xB0';
}  // namespace

TEST(ScrollBars, TheThumbMarksTheItemOnTheTrack) {
    struct Case {
        int32_t current, total;
        int span;
        int offset;  // -1: no thumb
    };
    const Case cases[] = {
        {50, 100, 21, 10},  // 21 * 50 div 100
        {1, 100, 21, 0},
        {2, 100, 21, 0},
        {99, 100, 21, 20},
        {100, 100, 21, 20},  // the last item on the last cell
        {1, 1, 21, 0},
        {0, 100, 21, -1},
        {-3, 100, 21, -1},
        {101, 100, 21, -1},
        {5, 10, 0, -1},   // no track
        {5, 10, -1, -1},  // ends touching
        {1, 1, 1, 0},
        {2'000'000'000, 2'100'000'000, 21, 20},  // no overflow of span x current
        {1'000'000'000, 2'000'000'000, 21, 10},
    };
    for (const Case& c : cases) {
        int offset = -1;
        const bool shown = tui::thumbOffset(c.current, c.total, c.span, offset);
        EXPECT_EQ(shown ? offset : -1, c.offset)
            << c.current << " of " << c.total << " on " << c.span;
    }
}

TEST(ScrollBars, BarsHaveArrowsTrackAndThumb) {
    TestMachine tm;
    runOnDottedDisplay(tm, [] {
        tui::screen->drawHScrollBar(10, 32, 5, 0x1B, 50, 100);  // track of 21 cells
        tui::screen->drawVScrollBar(60, 2, 24, 0x1C, 100, 100);
        tui::screen->drawHScrollBar(10, 32, 7, 0x1B, 0, 100);
        tui::screen->drawHScrollBar(10, 11, 9, 0x1B, 1, 1);
    });
    const CellView v = videoCells(tm);
    std::string bar = left + std::string(21, track) + right;
    bar[1 + 10] = thumb;
    EXPECT_EQ(v.text(9, 5, 25), "." + bar + ".");
    EXPECT_EQ(v.attrAt(10, 5), 0x1B);
    EXPECT_EQ(v.attrAt(21, 5), 0x1B);

    EXPECT_EQ(v.charAt(60, 1), '.');
    EXPECT_EQ(v.charAt(60, 2), up);
    for (int y = 3; y <= 22; ++y)
        EXPECT_EQ(v.charAt(60, y), track) << y;
    EXPECT_EQ(v.charAt(60, 23), thumb);
    EXPECT_EQ(v.charAt(60, 24), down);
    EXPECT_EQ(v.attrAt(60, 12), 0x1C);

    EXPECT_EQ(v.text(10, 7, 23), left + std::string(21, track) + right) << "no thumb";
    EXPECT_EQ(v.text(9, 9, 4), std::string(".") + left + right + ".") << "no room";
}

TEST(ScrollBars, DefaultCharacters) {
    TestMachine tm;
    tm.run([] {
        startToolkit();
        const tui::ScrollBarChars& c = *tui::scrollBarChars;
        EXPECT_EQ(c.upArrow, up);
        EXPECT_EQ(c.downArrow, down);
        EXPECT_EQ(c.leftArrow, left);
        EXPECT_EQ(c.rightArrow, right);
        EXPECT_EQ(c.thumb, thumb);
        EXPECT_EQ(c.track, track);
    });
}
