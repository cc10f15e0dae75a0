#include <gtest/gtest.h>

#include <string>

#include "tests/tui_screen/screen_fixture.h"
#include "tui/screen/replicate.h"

using namespace testing_support;

namespace {

rt::ShortString letters(int n) {
    rt::ShortString s;
    for (int i = 0; i < n; ++i)
        s += static_cast<char>('a' + i % 26);
    return s;
}

struct Rect {
    int x1, y1, x2, y2;
};

}  // namespace

// Where a writeAt lands on the 80 x 25 display, window mode against absolute mode.
TEST(ScreenWriting, WindowAndAbsoluteModesPlaceAndCutTexts) {
    struct Case {
        const char* what;
        bool window;
        Rect win;
        bool absolute;
        int x, y, length;
        int ax, ay;   // where the first character lands
        int written;  // how many characters arrive (running on in memory order)
    };
    const Case cases[] = {
        {"window row 1 is its top row", true, {1, 2, 80, 24}, false, 1, 1, 5, 1, 2, 5},
        {"a row below the window is not written", true, {1, 2, 80, 24}, false, 1, 24, 5, 1, 25, 0},
        {"cut at the window's right edge", true, {1, 2, 80, 24}, false, 1, 1, 100, 1, 2, 80},
        {"relative column, cut inside", true, {11, 6, 30, 10}, false, 15, 2, 10, 25, 7, 6},
        {"starting right of the window", true, {11, 6, 30, 10}, false, 25, 1, 3, 35, 6, 0},
        {"absolute mode inside a window", true, {1, 2, 80, 24}, true, 1, 25, 5, 1, 25, 5},
        {"no window: runs on into the next row", false, {}, false, 1, 24, 100, 1, 24, 100},
        {"no window: cut at the last cell", false, {}, false, 70, 25, 20, 70, 25, 11},
        {"absolute: cut at the last cell", true, {1, 2, 80, 24}, true, 1, 25, 200, 1, 25, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestMachine tm;
        // What lies beyond the display's 4000 bytes must stay as it is.
        uint8_t* after = tm->at(0xB800, 4000);
        after[0] = 0x5A;
        after[1] = 0xA5;
        runOnDottedDisplay(tm, [&] {
            if (c.window)
                tui::screen->setWindow(
                    static_cast<uint8_t>(c.win.x1), static_cast<uint8_t>(c.win.y1),
                    static_cast<uint8_t>(c.win.x2), static_cast<uint8_t>(c.win.y2));
            tui::screen->setAbsolute(c.absolute);
            tui::screen->writeAt(static_cast<uint8_t>(c.x), static_cast<uint8_t>(c.y), 0x1E,
                                 letters(c.length));
        });
        const CellView v = videoCells(tm);
        // Every cell of the display: the written run, and dots elsewhere.
        const int start = (c.ay - 1) * 80 + (c.ax - 1);
        for (int i = 0; i < 80 * 25; ++i) {
            const int x = i % 80 + 1;
            const int y = i / 80 + 1;
            const bool inRun = i >= start && i < start + c.written;
            const char expected = inRun ? static_cast<char>('a' + (i - start) % 26) : '.';
            ASSERT_EQ(v.charAt(x, y), expected) << "column " << x << " row " << y;
            ASSERT_EQ(v.attrAt(x, y), inRun ? 0x1E : 0x07) << "column " << x << " row " << y;
        }
        EXPECT_EQ(after[0], 0x5A);
        EXPECT_EQ(after[1], 0xA5);
    }
}

TEST(ScreenWriting, AVirtualScreenIsNeverWrittenPastItsCells) {
    TestMachine tm;
    tm.run([] {
        startToolkit();
        tui::Screen s;
        s.create();
        s.open(10, 2, 0x07);
        s.setAbsolute(true);
        // The sanitizers see a write beyond the 40-byte block; the texts must stop at its end.
        s.writeAt(5, 2, 0x1F, "abcdefghijklmnop");
        s.writeCharsAt(1, 2, rt::ShortString(200, 'z'));
        s.fillAttr(8, 2, 200, 2, 0x4E);
        EXPECT_EQ(cellsOf(s).text(1, 2, 10), "zzzzzzzzzz");
        EXPECT_EQ(cellsOf(s).attrAt(4, 2), 0x07);
        EXPECT_EQ(cellsOf(s).attrAt(7, 2), 0x1F);
        EXPECT_EQ(cellsOf(s).attrAt(10, 2), 0x4E);
        s.done();
    });
}

TEST(ScreenWriting, AttributeZeroKeepsTheColours) {
    TestMachine tm;
    tm.run([] {
        startToolkit();
        tui::screen->fillBox(1, 1, 80, 1, 0x4E, ' ');
        tui::screen->writeAt(3, 1, 0, "kept");
        tui::screen->writeCharsAt(10, 1, "also");
    });
    const CellView v = videoCells(tm);
    EXPECT_EQ(v.text(3, 1, 4), "kept");
    EXPECT_EQ(v.text(10, 1, 4), "also");
    for (int x = 1; x <= 80; ++x)
        ASSERT_EQ(v.attrAt(x, 1), 0x4E) << x;
}

TEST(ScreenWriting, CentredAndRightAlignedTextsStartWhereTheyShould) {
    struct Case {
        const char* what;
        bool centred;
        int x1, x2, length;
        int start;
    };
    const Case cases[] = {
        {"30 characters centred over 80 columns", true, 1, 80, 30, 26},
        {"odd remainder: the extra blank goes right", true, 1, 10, 3, 4},
        {"exactly as wide as the room", true, 1, 80, 80, 1},
        {"wider than the room", true, 1, 80, 90, 1},
        {"centred in a stretch", true, 21, 40, 10, 26},
        {"11 characters ending in column 79", false, 0, 79, 11, 69},
        {"longer than the column: starts in column 1", false, 0, 79, 100, 1},
        {"ending in column 1", false, 0, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestMachine tm;
        runOnDottedDisplay(tm, [&] {
            const rt::ShortString text = tui::replicate(static_cast<uint8_t>(c.length), '#');
            if (c.centred)
                tui::screen->writeCentred(static_cast<uint8_t>(c.x1), static_cast<uint8_t>(c.x2), 3,
                                          0x70, text);
            else
                tui::screen->writeRight(static_cast<uint8_t>(c.x2), 3, 0x70, text);
        });
        const CellView v = videoCells(tm);
        if (c.start > 1) {
            EXPECT_EQ(v.charAt(c.start - 1, 3), '.');
        }
        EXPECT_EQ(v.text(c.start, 3, c.length), std::string(static_cast<size_t>(c.length), '#'));
        const int after = 2 * 80 + c.start - 1 + c.length;  // the next cell, in memory order
        EXPECT_EQ(v.charAt(after % 80 + 1, after / 80 + 1), '.');
    }
}

TEST(ScreenWriting, FillsCoverTheirRectangleAndEmptyOnesWriteNothing) {
    struct Case {
        const char* what;
        Rect r;
        bool box;
        bool empty;
    };
    const Case cases[] = {
        {"fillAttr", {5, 3, 12, 6}, false, false},
        {"fillBox", {5, 3, 12, 6}, true, false},
        {"one cell", {80, 25, 80, 25}, true, false},
        {"fillAttr with y1 > y2", {5, 6, 12, 3}, false, true},
        {"fillBox with y1 > y2", {5, 6, 12, 3}, true, true},
        {"fillAttr with x1 > x2", {12, 3, 5, 6}, false, true},
        {"fillBox with x1 > x2", {12, 3, 5, 6}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestMachine tm;
        runOnDottedDisplay(tm, [&] {
            const auto x1 = static_cast<uint8_t>(c.r.x1), y1 = static_cast<uint8_t>(c.r.y1);
            const auto x2 = static_cast<uint8_t>(c.r.x2), y2 = static_cast<uint8_t>(c.r.y2);
            if (c.box)
                tui::screen->fillBox(x1, y1, x2, y2, 0x2F, '*');
            else
                tui::screen->fillAttr(x1, y1, x2, y2, 0x2F);
        });
        const CellView v = videoCells(tm);
        for (int y = 1; y <= 25; ++y)
            for (int x = 1; x <= 80; ++x) {
                const bool inside =
                    !c.empty && x >= c.r.x1 && x <= c.r.x2 && y >= c.r.y1 && y <= c.r.y2;
                ASSERT_EQ(v.attrAt(x, y), inside ? 0x2F : 0x07) << x << "," << y;
                ASSERT_EQ(v.charAt(x, y), inside && c.box ? '*' : '.') << x << "," << y;
            }
    }
}

TEST(ScreenWriting, FillsInAWindowStayInsideIt) {
    TestMachine tm;
    runOnDottedDisplay(tm, [] {
        tui::screen->setWindow(11, 6, 30, 10);
        tui::screen->fillBox(15, 3, 40, 9, 0x2F, '*');  // right part and bottom rows fall out
        tui::screen->resetWindow();
    });
    const CellView v = videoCells(tm);
    for (int y = 1; y <= 25; ++y)
        for (int x = 1; x <= 80; ++x) {
            const bool inside = x >= 25 && x <= 30 && y >= 8 && y <= 10;
            ASSERT_EQ(v.charAt(x, y), inside ? '*' : '.') << x << "," << y;
            ASSERT_EQ(v.attrAt(x, y), inside ? 0x2F : 0x07) << x << "," << y;
        }
}

TEST(ScreenWriting, ClearWindowFillsTheStoredWindow) {
    TestMachine tm;
    runOnDottedDisplay(tm, [] {
        tui::screen->setWindow(3, 2, 6, 3);
        tui::screen->writer()->clearWindow(0x30, '=');
    });
    const CellView v = videoCells(tm);
    EXPECT_EQ(v.text(1, 2, 8), "..====..");
    EXPECT_EQ(v.text(1, 3, 8), "..====..");
    EXPECT_EQ(v.text(1, 4, 8), "........");
    EXPECT_EQ(v.attrAt(3, 3), 0x30);
    EXPECT_EQ(v.attrAt(7, 3), 0x07);
}

TEST(Replicate, BuildsRunsOfOneCharacter) {
    EXPECT_TRUE(tui::replicate(0, 'x').empty());
    EXPECT_EQ(tui::replicate(80, '_'), std::string(80, '_'));
    EXPECT_EQ(tui::replicate(255, ' ').length(), 255);
}
