#include "tui/window/window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "runtime/heap.h"
#include "tests/support/toolkit_fixture.h"
#include "tests/tui_screen/screen_fixture.h"
#include "tui/screen/shadow_style.h"
#include "tui/window/scroll_window.h"
#include "tui/window/window_error.h"

namespace {

using machine::Adapter;
using testing_support::CellView;
using testing_support::configFor;
using testing_support::fillPattern;
using testing_support::startWindowToolkit;
using testing_support::TestMachine;
using testing_support::videoCells;
using tui::CellArea;
using tui::screen;
using tui::Window;

// Single-line frame characters.
constexpr uint8_t topLeft = 0xDA, topRight = 0xBF, bottomLeft = 0xC0, bottomRight = 0xD9;
constexpr uint8_t horizontal = 0xC4, vertical = 0xB3;

void expectArea(const CellArea& a, int x1, int y1, int x2, int y2) {
    EXPECT_EQ(a.x1, x1);
    EXPECT_EQ(a.y1, y1);
    EXPECT_EQ(a.x2, x2);
    EXPECT_EQ(a.y2, y2);
}

std::vector<uint8_t> textPage(TestMachine& tm, int page = 0) {
    const uint8_t* p = tm->at(0xB800, static_cast<uint16_t>(page * 4096));
    return {p, p + 4000};
}

TEST(Window, DrawsFrameCloseIconAndBodyAndWritesIntoItsInterior) {
    TestMachine tm;
    tm.run([&] {
        startWindowToolkit();
        screen->clearScreen(0x07, '.');
        tui::shadowStyle->setSize(0, 0);
        Window w;
        w.init();
        w.setPosition(10, 5, 30, 12, 0);  // no frame style: drawn as style 1
        w.setColours(0x1F, 0x17, 0x1E, 0x1B);
        w.draw();
        EXPECT_EQ(w.frameStyle(), 1);
        EXPECT_TRUE(w.isShown());
        screen->writeAt(1, 1, 0, "Hi");
        screen->writeAt(10, 1, 0x4E, "cut at the frame");
    });
    const CellView v = videoCells(tm);
    EXPECT_EQ(uint8_t(v.charAt(10, 5)), topLeft);
    EXPECT_EQ(uint8_t(v.charAt(30, 5)), topRight);
    EXPECT_EQ(uint8_t(v.charAt(10, 12)), bottomLeft);
    EXPECT_EQ(uint8_t(v.charAt(30, 12)), bottomRight);
    EXPECT_EQ(uint8_t(v.charAt(11, 12)), horizontal);
    EXPECT_EQ(uint8_t(v.charAt(10, 8)), vertical);
    EXPECT_EQ(v.attrAt(10, 8), 0x1F);
    // The close icon: brackets in the border colour, the square in the icon colour.
    EXPECT_EQ(v.text(12, 5, 3), "[\xFE]");
    EXPECT_EQ(v.attrAt(12, 5), 0x1F);
    EXPECT_EQ(v.attrAt(13, 5), 0x1B);
    EXPECT_EQ(v.attrAt(14, 5), 0x1F);
    EXPECT_EQ(uint8_t(v.charAt(15, 5)), horizontal);
    // The interior is the writing window, in the body colour.
    EXPECT_EQ(v.text(11, 6, 3), "Hi ");
    EXPECT_EQ(v.attrAt(11, 6), 0x17);
    EXPECT_EQ(v.text(30, 6, 1), "\xB3");
    EXPECT_EQ(v.text(20, 6, 10), "cut at the");
    EXPECT_EQ(v.attrAt(29, 11), 0x17);
    EXPECT_EQ(v.charAt(9, 5), '.');
    EXPECT_EQ(v.charAt(31, 12), '.');
    EXPECT_EQ(v.charAt(10, 13), '.');
}

TEST(Window, InitLevelsTakeTheirDefaults) {
    struct Case {
        Adapter adapter;
        uint8_t mode, rows;
        uint8_t border, body, title, icon;
    };
    const Case cases[] = {
        {Adapter::VgaColour, 3, 25, 0x4C, 0x4F, 0x4E, 0x43},
        {Adapter::VgaColour, 3, 50, 0x4C, 0x4F, 0x4E, 0x43},
        {Adapter::Mda, 7, 25, 0x70, 0x70, 0x70, 0x70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.rows) + 100 * int(c.adapter));
        TestMachine tm(configFor(c.adapter, c.mode, c.rows));
        tm.run([&] {
            startWindowToolkit();
            tui::ScrollWindow w;
            w.init();
            expectArea(w.rectangle(), 10, 5, 70, 20);
            EXPECT_EQ(w.frameStyle(), 1);
            EXPECT_EQ(w.borderColour(), c.border);
            EXPECT_EQ(w.bodyColour(), c.body);
            EXPECT_EQ(w.titleColour(), c.title);
            EXPECT_EQ(w.iconColour(), c.icon);
            EXPECT_FALSE(w.isShown());
            EXPECT_EQ(w.moveKey(), tui::keyCtrlF5);
            expectArea(w.boundary(), 1, 1, 80, c.rows);
            EXPECT_FALSE(w.verticalBarOn());
            EXPECT_FALSE(w.horizontalBarOn());
        });
    }
}

TEST(Window, SetColoursKeepsEachColourGivenAsZero) {
    struct Case {
        uint8_t border, body, title, icon;
        uint8_t wantBorder, wantBody, wantTitle, wantIcon;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0x4C, 0x4F, 0x4E, 0x43},
        {0x1F, 0, 0, 0, 0x1F, 0x4F, 0x4E, 0x43},
        {0, 0, 0x1E, 0x1B, 0x4C, 0x4F, 0x1E, 0x1B},
        {0x1F, 0x17, 0x1E, 0x1B, 0x1F, 0x17, 0x1E, 0x1B},
    };
    TestMachine tm;
    tm.run([&] {
        startWindowToolkit();
        for (const Case& c : cases) {
            Window w;
            w.init();
            w.setColours(c.border, c.body, c.title, c.icon);
            EXPECT_EQ(w.borderColour(), c.wantBorder);
            EXPECT_EQ(w.bodyColour(), c.wantBody);
            EXPECT_EQ(w.titleColour(), c.wantTitle);
            EXPECT_EQ(w.iconColour(), c.wantIcon);
        }
    });
}

TEST(Window, RemovePutsBackCellsWritingWindowAndCursor) {
    for (const bool windowBefore : {false, true}) {
        SCOPED_TRACE(windowBefore);
        TestMachine tm;
        fillPattern(tm);
        const std::vector<uint8_t> before = textPage(tm);
        tm.run([&] {
            startWindowToolkit();
            if (windowBefore)
                screen->setWindow(5, 3, 60, 20);
            screen->gotoXY(7, 4);
            screen->setCursorShape(2, 9);
            Window w;
            w.init();
            w.draw();
            // Whatever happens inside the window meanwhile.
            screen->writeAt(3, 3, 0x1E, "inside");
            screen->gotoXY(40, 10);
            screen->setCursorShape(0, 0);
            w.remove();
            EXPECT_FALSE(w.isShown());
            EXPECT_EQ(screen->windowOn(), windowBefore);
            if (windowBefore)
                testing_support::expectRect(screen->getWindow(), 5, 3, 60, 20);
            EXPECT_EQ(screen->cursorX(), 7);
            EXPECT_EQ(screen->cursorY(), 4);
            screen->readCursor();
            EXPECT_EQ(screen->cursorTop(), 2);
            EXPECT_EQ(screen->cursorBottom(), 9);
            w.done();  // nothing left to restore
        });
        EXPECT_EQ(textPage(tm), before);
    }
}

TEST(Window, TheShadowIsSavedAndPutBackWithTheWindow) {
    struct Case {
        uint8_t width, depth;
        int outerX2, outerY2;
    };
    const Case cases[] = {{0, 0, 30, 12}, {2, 1, 32, 13}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        TestMachine tm;
        fillPattern(tm);
        const std::vector<uint8_t> before = textPage(tm);
        std::vector<uint8_t> shown;
        tm.run([&] {
            startWindowToolkit();
            tui::shadowStyle->setSize(c.width, c.depth);
            Window w;
            w.init();
            w.setPosition(10, 5, 30, 12, 2);
            w.draw();
            expectArea(w.outerArea(), 10, 5, c.outerX2, c.outerY2);
            shown = textPage(tm);
            w.done();
        });
        if (c.width != 0) {  // the shadow recolours the cells beside the window's lower rows
            EXPECT_EQ(shown[2 * (80 * 6 + 30) + 1], 0x07);
        }
        EXPECT_EQ(textPage(tm), before);
    }
}

TEST(Window, TheMouseCursorIsShownWhileTheWindowIs) {
    TestMachine tm(testing_support::withMouse(machine::MouseKind::TwoButtons));
    tm.run([&] {
        startWindowToolkit();
        ASSERT_FALSE(tui::mouse->cursorVisible());
        Window w;
        w.init();
        w.draw();
        EXPECT_TRUE(tui::mouse->cursorVisible());
        w.remove();
        EXPECT_FALSE(tui::mouse->cursorVisible());
    });
}

TEST(Window, AWindowBeyondTheDisplayWritesOnlyTheDisplaysCells) {
    struct Case {
        int x1, y1, x2, y2;
    };
    const Case cases[] = {
        {70, 20, 100, 30},  // over the right and bottom edges
        {-5, -3, 10, 5},    // over the left and top edges
        {90, 30, 120, 40},  // wholly off the display
        {1, 1, 80, 25},     // the whole display
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x1);
        TestMachine tm;
        fillPattern(tm);
        // Page 1 follows the display's cells in video memory; nothing may reach it.
        std::memset(tm->at(0xB800, 4096), 0x5A, 4000);
        const std::vector<uint8_t> before = textPage(tm), page1 = textPage(tm, 1);
        tm.run([&] {
            startWindowToolkit();
            Window w;
            w.init();
            w.setPosition(uint8_t(c.x1), uint8_t(c.y1), uint8_t(c.x2), uint8_t(c.y2), 1);
            w.draw();
            EXPECT_TRUE(w.isShown());
            screen->writeAt(1, 1, 0, "some text in the window");
            EXPECT_EQ(textPage(tm, 1), page1);
            w.done();
        });
        EXPECT_EQ(textPage(tm), before);
        EXPECT_EQ(textPage(tm, 1), page1);
    }
}

TEST(Window, TooLittleMemoryForTheBackgroundEndsTheProgramWithFailure) {
    TestMachine tm;
    const int code = tm.run([&] {
        startWindowToolkit();
        (void)rt::getMem(rt::maxAvail() - 100);
        Window w;
        w.init();
        w.draw();
        ADD_FAILURE() << "the program went on";
    });
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(
        testing_support::displayShows(tm, "ZidIDI error: Not enough memory to create window"));
}

TEST(Window, ErrorMessages) {
    EXPECT_STREQ(tui::windowErrorMessage(1), "Not enough memory to create window");
    EXPECT_STREQ(tui::windowErrorMessage(2), "Invalid window dimensions");
    EXPECT_STREQ(tui::windowErrorMessage(3), "Not enough memory to create DidodOru");
    EXPECT_STREQ(tui::windowErrorMessage(4), "Unknown Error");
}

}  // namespace
