#include <gtest/gtest.h>

#include <vector>

#include "runtime/console.h"
#include "runtime/heap.h"
#include "runtime/system.h"
#include "tests/tui_screen/screen_fixture.h"
#include "tui/screen/screen_error.h"

using machine::Adapter;
using machine::Registers;
using namespace testing_support;

TEST(Screen, OpenWithNoSizeBecomesTheDisplay) {
    struct Case {
        Adapter adapter;
        uint8_t mode, rows;
        uint16_t segment;
    };
    const Case cases[] = {
        {Adapter::VgaColour, 3, 25, 0xB800},
        {Adapter::VgaColour, 3, 50, 0xB800},
        {Adapter::Mda, 7, 25, 0xB000},
    };
    for (const Case& c : cases) {
        TestMachine tm(configFor(c.adapter, c.mode, c.rows));
        tm.run([&] {
            startToolkit();
            EXPECT_TRUE(tui::screen->isVisible());
            EXPECT_EQ(tui::screen->width(), 80);
            EXPECT_EQ(tui::screen->depth(), c.rows);
            EXPECT_EQ(tui::screen->cells(), tm->at(c.segment, 0));
            EXPECT_FALSE(tui::screen->windowOn());
            tui::screen->writeAt(1, c.rows, 0x70, "last row");
        });
        EXPECT_EQ(videoCells(tm, c.segment).text(1, c.rows, 8), "last row");
    }
}

TEST(Screen, AVirtualScreenStartsClearWithItsWindowOnAndItsOwnCursor) {
    TestMachine tm;
    tm.run([] {
        startToolkit();
        tui::Screen s;
        s.create();
        s.open(20, 5, 0x1E);
        EXPECT_FALSE(s.isVisible());
        EXPECT_EQ(s.width(), 20);
        EXPECT_EQ(s.depth(), 5);
        for (int i = 0; i < 100; ++i) {
            ASSERT_EQ(s.cells()[2 * i], ' ');
            ASSERT_EQ(s.cells()[2 * i + 1], 0x1E);
        }
        EXPECT_TRUE(s.windowOn());
        expectRect(s.getWindow(), 1, 1, 20, 5);
        EXPECT_EQ(s.cursorX(), 1);
        EXPECT_EQ(s.cursorY(), 1);
        EXPECT_EQ(s.cursorTop(), 5);  // an 8-line cell for screens that are not the display
        EXPECT_EQ(s.cursorBottom(), 6);

        // Its cursor is only stored; the display's stays. (Opening it set the console
        // window to its size.)
        rt::window(1, 1, 80, 25);
        rt::gotoXY(30, 12);
        s.gotoXY(7, 3);
        s.setCursorShape(1, 2);
        EXPECT_EQ(s.cursorX(), 7);
        EXPECT_EQ(s.cursorY(), 3);
        EXPECT_EQ(tui::screen->cursorX(), 30);
        EXPECT_EQ(tui::screen->cursorY(), 12);
        s.done();
    });
    EXPECT_EQ(tm->video().cursorStart, 13);
    EXPECT_EQ(tm->video().cursorEnd, 14);
}

TEST(Screen, DoneGivesBackCellsAndWriter) {
    TestMachine tm;
    tm.run([] {
        startToolkit();
        const uint32_t free = rt::memAvail();
        tui::Screen s;
        s.create();
        s.open(40, 10, 0x07);
        EXPECT_LT(rt::memAvail(), free - 800);
        s.done();
        EXPECT_EQ(rt::memAvail(), free);

        const uint32_t withDisplay = rt::memAvail();
        tui::screen->done();  // the display frees nothing
        EXPECT_EQ(rt::memAvail(), withDisplay);
    });
}

TEST(Screen, ShortOfMemoryTheProgramEndsWithTheModulesMessage) {
    struct Case {
        const char* what;
        bool grab;
    };
    for (const Case c : {Case{"open", false}, Case{"grabDisplay", true}}) {
        SCOPED_TRACE(c.what);
        auto config = testing_support::virtualConfig();
        config.memoryLimit = 3000;  // start-up fits, 80 x 25 cells do not
        TestMachine tm(config);
        bool returned = false;
        const int code = tm.run([&] {
            startToolkit();
            tui::Screen s;
            s.create();
            if (c.grab)
                s.grabDisplay();
            else
                s.open(80, 25, 0x07);
            returned = true;
        });
        EXPECT_FALSE(returned);
        EXPECT_EQ(code, 1);
        EXPECT_TRUE(displayShows(tm, "dovADER error: Not enough memory to initialize screen"));
    }
}

TEST(Screen, ErrorMessages) {
    EXPECT_STREQ(tui::screenErrorMessage(1), "Not enough memory to initialize screen");
    EXPECT_STREQ(tui::screenErrorMessage(2), "Cannot write to inactive screen");
    EXPECT_STREQ(tui::screenErrorMessage(3), "Not enough memory for screen move/copy");
    EXPECT_STREQ(tui::screenErrorMessage(0), "Unknown Error");
    EXPECT_STREQ(tui::screenErrorMessage(4), "Unknown Error");
}

TEST(Screen, ScreenErrorEndsTheLineAndTheProgramWithFailure) {
    TestMachine tm;
    const int code = tm.run([] {
        startToolkit();
        rt::gotoXY(1, 3);
        tui::screenError(7);
    });
    EXPECT_EQ(code, 1);
    EXPECT_EQ(videoCells(tm).text(1, 3, 28), "dovADER error: Unknown Error");
    EXPECT_EQ(tm->peek8(0x451), 3) << "the cursor went to the next line";
}

TEST(ScreenCursor, TheNormalCursorFitsTheAdaptersCharacterCell) {
    struct Case {
        Adapter adapter;
        uint8_t mode, rows;
        uint8_t top, bottom;
    };
    const Case cases[] = {
        {Adapter::VgaColour, 3, 25, 13, 14},
        {Adapter::VgaColour, 3, 50, 5, 6},  // the BIOS reports the 8-line font
        {Adapter::Cga, 3, 25, 5, 6},
        {Adapter::Mda, 7, 25, 11, 12},
        {Adapter::EgaColour, 3, 25, 5, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.adapter));
        TestMachine tm(configFor(c.adapter, c.mode, c.rows));
        std::vector<uint16_t> shapes;
        tm->hookInterrupt(0x10, [&](Registers& r) {
            if (r.ah() == 0x01)
                shapes.push_back(r.cx);
            return false;
        });
        tm.run([&] {
            startToolkit();
            tui::screen->cursorOff();
            tui::screen->readCursor();
            EXPECT_EQ(tui::screen->cursorTop(), 0);
            tui::screen->cursorOn();
            EXPECT_EQ(tui::screen->cursorTop(), c.top);
            EXPECT_EQ(tui::screen->cursorBottom(), c.bottom);
        });
        ASSERT_EQ(shapes.size(), 2u);
        EXPECT_EQ(shapes[0], 0x2000) << "hidden, never CX = 0";
        EXPECT_EQ(shapes[1], c.top << 8 | c.bottom);
    }
}

TEST(ScreenCursor, ReadCursorTakesTheBiosCursor) {
    TestMachine tm;
    tm.run([] {
        startToolkit();
        tui::Screen s;
        s.create();  // (its reset window puts the console cursor home)
        rt::Registers r;
        r.setAh(0x02);
        r.setBh(0);
        r.dx = 0x0A04;  // row 11, column 5
        rt::intr(0x10, r);
        r.setAh(0x01);
        r.cx = 0x0607;
        rt::intr(0x10, r);
        s.readCursor();
        EXPECT_EQ(s.cursorX(), 5);
        EXPECT_EQ(s.cursorY(), 11);
        EXPECT_EQ(s.cursorTop(), 6);
        EXPECT_EQ(s.cursorBottom(), 7);
        s.done();
    });
}

TEST(ScreenWindow, SuspendAndResumeKeepWindowAndCursor) {
    TestMachine tm;
    tm.run([] {
        startToolkit();
        tui::Screen& s = *tui::screen;
        s.setWindow(10, 5, 40, 15);
        s.gotoXY(3, 4);
        EXPECT_TRUE(s.suspendWindow());
        EXPECT_FALSE(s.windowOn());
        // The console window is the whole display now, its cursor on the top-left cell.
        EXPECT_EQ(s.cursorX(), 1);
        EXPECT_EQ(s.cursorY(), 1);
        s.writeAt(1, 1, 0x70, "outside");
        s.gotoXY(70, 20);
        s.resumeWindow();
        EXPECT_TRUE(s.windowOn());
        expectRect(s.getWindow(), 10, 5, 40, 15);
        EXPECT_EQ(s.cursorX(), 3);
        EXPECT_EQ(s.cursorY(), 4);
        s.writeAt(1, 1, 0x70, "inside");

        // With no window in force nothing changes, and the saved cursor stays.
        s.resetWindow();
        s.gotoXY(50, 20);
        EXPECT_FALSE(s.suspendWindow());
        EXPECT_EQ(s.cursorX(), 50);
        s.resumeWindow();  // still puts the stored window (the whole display) in force
        EXPECT_TRUE(s.windowOn());
        EXPECT_EQ(s.getWindow().x2, 80);
        EXPECT_EQ(s.cursorX(), 3);
        EXPECT_EQ(s.cursorY(), 4);
    });
    EXPECT_EQ(videoCells(tm).text(1, 1, 7), "outside");
    EXPECT_EQ(videoCells(tm).text(10, 5, 6), "inside");
}

TEST(ScreenWindow, AnInvalidWindowIsStoredButTheConsoleIgnoresIt) {
    TestMachine tm;
    tm.run([] {
        startToolkit();
        tui::Screen& s = *tui::screen;
        s.gotoXY(5, 6);
        s.setWindow(30, 5, 90, 10);
        EXPECT_TRUE(s.windowOn());
        EXPECT_EQ(s.getWindow().x2, 90);
        EXPECT_EQ(s.cursorX(), 5);  // the console kept the whole display
        EXPECT_EQ(s.cursorY(), 6);
    });
}

// Under DESQview the display is the buffer it keeps for the program: the writer (texts), the
// copies into the display's cells (restoreRect) and a virtual screen put on the display all go
// there and leave the adapter alone.
TEST(ScreenDesqview, TheDisplayTakesTheBufferDesqviewKeeps) {
    for (const bool desqview : {false, true}) {
        SCOPED_TRACE(desqview);
        auto config = testing_support::virtualConfig();
        config.desqview = desqview;
        TestMachine tm(config);
        const uint16_t written = desqview ? 0x9000 : 0xB800;
        tm.run([&] {
            startToolkit();
            EXPECT_EQ(tui::screen->cells(), tm->at(written, 0));
            tui::screen->writeAt(1, 1, 0x1F, "seen");
            const uint8_t cells[] = {'c', 0x2E, 'o', 0x2E, 'p', 0x2E, 'y', 0x2E};
            tui::screen->restoreRect(1, 2, 4, 2, cells);
            tui::Screen virtualScreen;
            virtualScreen.create().open(4, 1, 0x07);
            virtualScreen.writeAt(1, 1, 0x4F, "put");
            virtualScreen.putRect(1, 1, 4, 1, 1, 3);
            virtualScreen.done();
        });
        EXPECT_EQ(videoCells(tm, written).text(1, 1, 4), "seen");
        EXPECT_EQ(videoCells(tm, written).text(1, 2, 4), "copy");
        EXPECT_EQ(videoCells(tm, written).text(1, 3, 3), "put");
        if (desqview) {
            EXPECT_NE(videoCells(tm).text(1, 1, 4), "seen");
            EXPECT_NE(videoCells(tm).text(1, 2, 4), "copy");
            EXPECT_NE(videoCells(tm).text(1, 3, 3), "put");
        }
    }
}
