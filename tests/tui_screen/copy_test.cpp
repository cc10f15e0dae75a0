#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "runtime/console.h"
#include "runtime/heap.h"
#include "tests/tui_screen/screen_fixture.h"

using namespace testing_support;

namespace {

std::vector<uint8_t> videoBytes(TestMachine& tm, size_t bytes = 4000) {
    const uint8_t* p = tm->at(0xB800, 0);
    return {p, p + bytes};
}

// A virtual screen whose cells tell their own place: the character gives the column, the
// attribute the row with bit 7 set, which the display's pattern never has.
void fillByPlace(tui::Screen& s) {
    for (int y = 1; y <= s.depth(); ++y)
        for (int x = 1; x <= s.width(); ++x) {
            uint8_t* cell = s.cells() + 2 * (s.width() * (y - 1) + x - 1);
            cell[0] = static_cast<uint8_t>('!' + (x - 1) % 90);
            cell[1] = static_cast<uint8_t>(0x80 | y);
        }
}

bool cameFrom(const CellView& v, int x, int y, int sx, int sy) {
    return v.charAt(x, y) == static_cast<char>('!' + (sx - 1) % 90) &&
           v.attrAt(x, y) == (0x80 | sy);
}

}  // namespace

TEST(ScreenCopies, SaveThenRestoreGivesBackEveryCell) {
    TestMachine tm;
    fillPattern(tm);
    const std::vector<uint8_t> before = videoBytes(tm);
    tm.run([] {
        startToolkit();
        uint8_t buffer[16 * 8 * 2];
        tui::screen->saveRect(5, 3, 20, 10, buffer);
        tui::screen->fillBox(1, 1, 80, 25, 0x70, '#');
        tui::screen->restoreRect(5, 3, 20, 10, buffer);
        EXPECT_EQ(tui::screen->cells()[0], '#');
    });
    const CellView v = videoCells(tm);
    const std::vector<uint8_t> after = videoBytes(tm);
    for (int y = 1; y <= 25; ++y)
        for (int x = 1; x <= 80; ++x) {
            const size_t o = v.offset(x, y);
            const bool inside = x >= 5 && x <= 20 && y >= 3 && y <= 10;
            ASSERT_EQ(after[o] == before[o] && after[o + 1] == before[o + 1], inside)
                << x << "," << y;
        }
}

TEST(ScreenCopies, SavingTheWholeDisplayFillsExactlyItsSize) {
    TestMachine tm;
    fillPattern(tm);
    const std::vector<uint8_t> display = videoBytes(tm);
    std::vector<uint8_t> buffer(4002, 0xEE);
    tm.run([&] {
        startToolkit();
        tui::screen->saveRect(1, 1, 80, 25, buffer.data());
        tui::screen->saveRect(1, 10, 80, 9, buffer.data() + 4000);  // y1 > y2: nothing
    });
    EXPECT_TRUE(std::equal(display.begin(), display.end(), buffer.begin()));
    EXPECT_EQ(buffer[4000], 0xEE);
    EXPECT_EQ(buffer[4001], 0xEE);
}

TEST(ScreenCopies, ARectangleReachingPastTheDisplayCopiesOnlyItsInside) {
    TestMachine tm;
    fillPattern(tm);
    uint8_t* beyond = tm->at(0xB800, 4000);
    std::memset(beyond, 0x33, 400);
    const std::vector<uint8_t> display = videoBytes(tm);
    constexpr int w = 10, h = 8;  // columns 75..84, rows 20..27
    std::vector<uint8_t> buffer(w * h * 2, 0xEE);
    tm.run([&] {
        startToolkit();
        tui::screen->saveRect(75, 20, 84, 27, buffer.data());
        tui::screen->fillBox(1, 1, 80, 25, 0x70, '#');
        std::vector<uint8_t> other(buffer.size(), 0x44);
        tui::screen->restoreRect(75, 20, 84, 27, other.data());
    });
    const CellView v = videoCells(tm);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            const int x = 75 + c, y = 20 + r;
            const uint8_t* cell = &buffer[static_cast<size_t>(2 * (r * w + c))];
            if (x <= 80 && y <= 25) {
                ASSERT_EQ(cell[0], display[v.offset(x, y)]) << x << "," << y;
                ASSERT_EQ(cell[1], display[v.offset(x, y) + 1]) << x << "," << y;
            } else {
                ASSERT_EQ(cell[0], 0xEE) << "outside " << x << "," << y;
            }
        }
    for (int y = 1; y <= 25; ++y)
        for (int x = 1; x <= 80; ++x)
            ASSERT_EQ(v.attrAt(x, y), x >= 75 && y >= 20 ? 0x44 : 0x70) << x << "," << y;
    for (int i = 0; i < 400; ++i)
        ASSERT_EQ(beyond[i], 0x33) << "video memory after the display, byte " << i;
}

TEST(ScreenCopies, GrabDisplayCopiesCellsCursorAndWindow) {
    TestMachine tm(configFor(machine::Adapter::VgaColour, 3, 50));
    fillPattern(tm, 50);
    const std::vector<uint8_t> display = videoBytes(tm, 8000);
    tm.run([&] {
        startToolkit();
        const uint32_t free = rt::memAvail();
        tui::Screen copy;
        copy.create();  // (its reset window puts the console cursor home)
        const uint32_t withWriter = rt::memAvail();
        tui::screen->setWindow(5, 6, 60, 20);
        tui::screen->gotoXY(3, 4);
        tui::screen->setCursorShape(6, 7);
        copy.grabDisplay();
        EXPECT_EQ(withWriter - rt::memAvail(), 8000u);
        EXPECT_EQ(copy.width(), 80);
        EXPECT_EQ(copy.depth(), 50);
        EXPECT_FALSE(copy.isVisible());
        EXPECT_EQ(std::memcmp(copy.cells(), display.data(), 8000), 0);
        EXPECT_EQ(copy.cursorX(), 7);  // the BIOS cursor, absolute
        EXPECT_EQ(copy.cursorY(), 9);
        EXPECT_EQ(copy.cursorTop(), 6);
        EXPECT_EQ(copy.cursorBottom(), 7);
        EXPECT_TRUE(copy.windowOn());
        expectRect(copy.getWindow(), 5, 6, 60, 20);

        copy.grabDisplay();  // a fresh copy replaces the old cells
        EXPECT_EQ(withWriter - rt::memAvail(), 8000u);
        copy.done();
        EXPECT_EQ(rt::memAvail(), free);
    });
}

TEST(ScreenCopies, PutOnDisplayCopiesAsMuchAsBothHave) {
    struct Case {
        const char* what;
        uint8_t width, depth;
    };
    const Case cases[] = {
        {"same size", 80, 25}, {"fewer rows", 80, 10},        {"more rows", 80, 50},
        {"narrower", 40, 10},  {"wider and deeper", 120, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestMachine tm;
        fillPattern(tm);
        uint8_t* beyond = tm->at(0xB800, 4000);
        std::memset(beyond, 0x33, 4000);
        tm.run([&] {
            startToolkit();
            tui::Screen s;
            s.create();
            s.open(c.width, c.depth, 0x07);
            fillByPlace(s);
            s.putOnDisplay();
            s.done();
        });
        const CellView v = videoCells(tm);
        for (int y = 1; y <= 25; ++y)
            for (int x = 1; x <= 80; ++x) {
                const bool covered = x <= c.width && y <= c.depth;
                ASSERT_EQ(cameFrom(v, x, y, x, y), covered) << x << "," << y;
            }
        for (int i = 0; i < 4000; ++i)
            ASSERT_EQ(beyond[i], 0x33) << "byte " << i << " after the display";
    }
}

TEST(ScreenCopies, PutOnDisplayHandsOverCursorAndWindow) {
    TestMachine tm;
    tm.run([] {
        startToolkit();
        tui::Screen s;
        s.create();
        s.open(80, 25, 0x07);
        s.setWindow(10, 5, 50, 20);
        s.setCursorShape(2, 3);
        s.putOnDisplay();
        EXPECT_TRUE(tui::screen->windowOn());
        const tui::CellRect w = tui::screen->getWindow();
        EXPECT_EQ(w.x1, 10);
        EXPECT_EQ(w.y2, 20);
        // The console puts its cursor on the top-left cell of a new window.
        EXPECT_EQ(tui::screen->cursorX(), 1);
        EXPECT_EQ(tui::screen->cursorY(), 1);
        tui::screen->readCursor();
        EXPECT_EQ(tui::screen->cursorTop(), 2);
        EXPECT_EQ(tui::screen->cursorBottom(), 3);
        s.done();
    });
    EXPECT_EQ(tm->video().cursorStart, 2);
    EXPECT_EQ(tm->video().cursorEnd, 3);
}

TEST(ScreenCopies, PutRectIsCutToTheScreenAndTheDisplay) {
    struct Case {
        const char* what;
        int x1, y1, x2, y2, x, y;
        int fromX, fromY, toX, toY;  // display cells that receive a copy
    };
    const Case cases[] = {
        {"beyond the screen: its own cells only", 1, 1, 100, 30, 1, 1, 1, 1, 80, 25},
        {"moved onto the display", 3, 4, 12, 8, 21, 11, 21, 11, 30, 15},
        {"running past the display's corner", 1, 1, 20, 5, 70, 23, 70, 23, 80, 25},
        {"one row", 5, 5, 9, 5, 1, 1, 1, 1, 5, 1},
        {"y1 > y2", 5, 6, 9, 5, 1, 1, 0, 0, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestMachine tm;
        fillPattern(tm);
        uint8_t* beyond = tm->at(0xB800, 4000);
        std::memset(beyond, 0x33, 400);
        tm.run([&] {
            startToolkit();
            tui::Screen s;
            s.create();
            s.open(80, 25, 0x07);
            fillByPlace(s);
            s.putRect(static_cast<uint8_t>(c.x1), static_cast<uint8_t>(c.y1),
                      static_cast<uint8_t>(c.x2), static_cast<uint8_t>(c.y2),
                      static_cast<uint8_t>(c.x), static_cast<uint8_t>(c.y));
            s.done();
        });
        const CellView v = videoCells(tm);
        for (int y = 1; y <= 25; ++y)
            for (int x = 1; x <= 80; ++x) {
                const bool covered = x >= c.fromX && x <= c.toX && y >= c.fromY && y <= c.toY;
                if (covered)
                    ASSERT_TRUE(cameFrom(v, x, y, x - c.x + c.x1, y - c.y + c.y1)) << x << "," << y;
                else
                    ASSERT_LT(v.attrAt(x, y), 0x80) << "untouched " << x << "," << y;
            }
        for (int i = 0; i < 400; ++i)
            ASSERT_EQ(beyond[i], 0x33) << "byte " << i << " after the display";
    }
}

TEST(ScreenCopies, ReadAndWriteCellsCopyBetweenAnyAddresses) {
    TestMachine tm;
    tm.run([] {
        startToolkit();
        const uint8_t source[6] = {'a', 1, 'b', 2, 'c', 3};
        uint8_t middle[6] = {};
        uint8_t target[8] = {0, 0, 0, 0, 0, 0, 9, 9};
        tui::screen->readCells(source, middle, 3);
        tui::screen->writeCells(middle, target, 3);
        EXPECT_EQ(std::memcmp(target, source, 6), 0);
        EXPECT_EQ(target[6], 9);
    });
}
