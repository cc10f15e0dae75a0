#include "tui/list/list_browser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/toolkit_fixture.h"
#include "tests/tui_screen/screen_fixture.h"
#include "tui/list/string_list_browser.h"
#include "tui/screen/screen.h"
#include "tui/window/scroll_window.h"

namespace {

using machine::MouseKind;
using testing_support::startWindowToolkit;
using testing_support::TestMachine;
using testing_support::videoCells;
using testing_support::withMouse;
namespace scan = testing_support::scan;

// What the browser showed when its loop ended.
struct Browsed {
    int32_t topLine = 0, leftColumn = 0;
    int16_t visibleRows = 0;
    uint8_t visibleColumns = 0;
    bool windowShownAfterGo = false;
    uint8_t bodyAttr = 0;  // of the first row's middle cell
    int exitCode = -1;
    std::vector<std::string> rows;  // the interior's rows as the display showed them
};

struct ListShape {
    int lines = 100;
    int widest = 0;  // line 1 gets this length when it is longer than "Line 1"
};

// The lines "Line 1", "Line 2", ...; line 1 padded with dots to `widest` characters.
void fillList(tui::StringList& list, const ListShape& shape) {
    list.init();
    for (int i = 1; i <= shape.lines; ++i) {
        std::string text = "Line " + std::to_string(i);
        if (i == 1 && shape.widest > static_cast<int>(text.size()))
            text.resize(static_cast<size_t>(shape.widest), '.');
        (void)list.addLine(rt::ShortString(std::string_view(text)));
    }
}

// Browses a list in a window at 1, 2, 80, bottom (the viewer's place when bottom is 24) with
// the script's input, which must end the loop.
Browsed browse(TestMachine& tm, const ListShape& shape, uint8_t bottom = 24) {
    Browsed b;
    b.exitCode = tm.run([&] {
        startWindowToolkit();
        tui::StringList list;
        fillList(list, shape);
        tui::StringListBrowser browser;
        browser.init();
        browser.window->setPosition(1, 2, 80, bottom, 1);
        browser.window->setBoundary(1, 2, 80, bottom);
        browser.assignList(list);
        browser.Go();
        b.topLine = browser.getTopLine();
        b.leftColumn = browser.getLeftColumn();
        b.visibleRows = browser.getVisibleRows();
        b.visibleColumns = browser.getVisibleColumns();
        b.windowShownAfterGo = browser.window->isShown();
        const auto v = videoCells(tm);
        for (int y = 3; y < bottom; ++y)
            b.rows.push_back(v.text(2, y, 78));
        b.bodyAttr = v.attrAt(40, 3);
        browser.done();
        list.done();
    });
    return b;
}

// Keys by scan code (or Esc and letters by character), 10 ms apart, then Esc.
void typeKeys(TestMachine& tm, const std::vector<uint8_t>& scans) {
    for (uint8_t s : scans)
        tm.script().extendedKey(10, s);
    tm.script().key(10, 27, scan::esc);
}

std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

std::vector<uint8_t> times(int n, uint8_t s) {
    return std::vector<uint8_t>(static_cast<size_t>(n), s);
}

std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(ListBrowserKeys, TheKeyTableAndItsScrollLimits) {
    struct Case {
        const char* what;
        ListShape shape;
        std::vector<uint8_t> keys;
        int32_t topLine, leftColumn;
    };
    using namespace scan;
    const Case cases[] = {
        {"nothing", {100}, {}, 1, 1},
        {"PgDn", {100}, {pgDn}, 22, 1},
        {"PgDn until the last line shows", {100}, times(4, pgDn), 85, 1},
        {"PgDn once more does nothing", {100}, times(5, pgDn), 85, 1},
        {"PgDn with one line below the view", {22}, {pgDn}, 22, 1},
        {"PgDn with the last line in the last row", {21}, {pgDn}, 1, 1},
        {"PgUp back", {100}, {pgDn, pgUp}, 1, 1},
        {"PgUp from line 10 goes to 1", {100}, times(9, down) + std::vector<uint8_t>{pgUp}, 1, 1},
        {"Up at the top", {100}, {up}, 1, 1},
        {"Down until the last line is at the top", {100}, times(120, down), 100, 1},
        {"Ctrl+PgDn", {100}, {ctrlPgDn}, 80, 1},
        {"Ctrl+PgDn, Ctrl+PgUp", {100}, {ctrlPgDn, ctrlPgUp}, 1, 1},
        {"1000 lines, Ctrl+PgDn", {1000}, {ctrlPgDn}, 980, 1},
        {"1000 lines, no PgDn past the end", {1000}, {ctrlPgDn, pgDn}, 980, 1},
        {"1000 lines, three pages", {1000}, {pgDn, pgDn, pgDn, up}, 63, 1},
        {"short list, Ctrl+PgDn", {10}, {ctrlPgDn}, -10, 1},
        {"short list, Up after Ctrl+PgDn", {10}, {ctrlPgDn, up}, -10, 1},
        {"short list, Down after Ctrl+PgDn", {10}, {ctrlPgDn, down}, -9, 1},
        {"short list, PgDn", {10}, {pgDn, down}, 2, 1},
        {"one line, Down", {1}, {down}, 1, 1},
        {"one line, Ctrl+PgDn", {1}, {ctrlPgDn}, -19, 1},
        {"empty, line keys", {0}, {down, pgDn, up, pgUp, ctrlPgUp}, 1, 1},
        {"empty, Ctrl+PgDn", {0}, {ctrlPgDn}, -20, 1},
        {"empty, Down after Ctrl+PgDn", {0}, {ctrlPgDn, down, down}, -18, 1},
        {"empty, End uses 255", {0}, {end}, 1, 178},
        {"empty, Right has no limit", {0}, times(300, right), 1, 301},
        {"End of a 200-column line", {100, 200}, {end}, 1, 123},
        {"End twice", {100, 200}, {end, end}, 1, 123},
        {"End, Right, Home", {100, 200}, {end, right, home}, 1, 1},
        {"Right stops at the widest line", {100, 80}, times(100, right), 1, 80},
        {"Left at the first column", {100, 200}, {left, right, right, left}, 1, 2},
        {"End never scrolls left",
         {100, 200},
         times(130, right) + std::vector<uint8_t>{end},
         1,
         131},
        {"End with lines narrower than the view", {100, 50}, {end}, 1, 1},
        {"F7 is not the browser's", {100}, {f7, down}, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestMachine tm;
        typeKeys(tm, c.keys);
        const Browsed b = browse(tm, c.shape);
        EXPECT_EQ(b.exitCode, 0);
        EXPECT_EQ(b.topLine, c.topLine);
        EXPECT_EQ(b.leftColumn, c.leftColumn);
        EXPECT_EQ(b.visibleRows, 21);
        EXPECT_EQ(b.visibleColumns, 78);
        EXPECT_TRUE(b.windowShownAfterGo);
    }
}

TEST(ListBrowserRows, TheRowsShowTheLinesFromTheTopLineAndColumn) {
    struct Case {
        const char* what;
        std::vector<uint8_t> keys;
        std::vector<std::string> firstRows;
        std::string lastRow;
    };
    const Case cases[] = {
        {"start", {}, {"Line 1....", "Line 2", "Line 3"}, "Line 21"},
        {"a page on", {scan::pgDn}, {"Line 22", "Line 23"}, "Line 42"},
        {"the last page", times(4, scan::pgDn), {"Line 85", "Line 86"}, ""},
        {"short of the end", {scan::ctrlPgDn}, {"Line 80"}, "Line 100"},
        {"two columns on", {scan::right, scan::right}, {"ne 1....", "ne 2"}, "ne 21"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestMachine tm;
        typeKeys(tm, c.keys);
        const Browsed b = browse(tm, {100, 90});
        ASSERT_EQ(b.rows.size(), 21u);
        for (size_t i = 0; i < c.firstRows.size(); ++i)
            EXPECT_EQ(trimmed(b.rows[i]).substr(0, c.firstRows[i].size()), c.firstRows[i]) << i;
        EXPECT_EQ(trimmed(b.rows[20]), c.lastRow);
    }
    // The last page: lines 85 to 100, then five empty rows.
    TestMachine tm;
    typeKeys(tm, times(4, scan::pgDn));
    const Browsed b = browse(tm, {100});
    EXPECT_EQ(trimmed(b.rows[15]), "Line 100");
    EXPECT_EQ(trimmed(b.rows[16]), "");
    // A line wider than the view is cut at the frame; the rows keep the body colour.
    TestMachine wide;
    typeKeys(wide, {});
    const Browsed w = browse(wide, {3, 200});
    EXPECT_EQ(w.rows[0], std::string("Line 1") + std::string(72, '.'));
    EXPECT_EQ(w.bodyAttr, 0x4F);
}

TEST(ListBrowserMouse, ScrollBarClicksAndTheCloseIcon) {
    // A window at 1, 2, 80, 22: its vertical track has 17 cells (rows 4 to 20), its horizontal
    // one 76 (columns 3 to 78).
    struct Click {
        int column, row;
    };
    struct Case {
        const char* what;
        ListShape shape;
        std::vector<Click> clicks;
        int32_t topLine, leftColumn;
        bool closed;
    };
    const Case cases[] = {
        {"down arrow", {170}, {{80, 21}, {80, 21}}, 3, 1, false},
        {"down and up arrows", {170}, {{80, 21}, {80, 3}}, 1, 1, false},
        {"last track cell", {170}, {{80, 20}}, 170, 1, false},
        {"first track cell", {170}, {{80, 20}, {80, 4}}, 1, 1, false},
        {"track cell 5 of 17", {170}, {{80, 8}}, 50, 1, false},
        {"the corner cell", {170}, {{80, 22}}, 1, 1, false},
        {"right and left arrows", {170, 200}, {{79, 22}, {79, 22}, {2, 22}}, 1, 2, false},
        {"last horizontal track cell", {170, 200}, {{78, 22}}, 1, 200, false},
        {"first horizontal track cell", {170, 200}, {{78, 22}, {3, 22}}, 1, 1, false},
        {"horizontal track cell 38 of 76", {170, 200}, {{40, 22}}, 1, 100, false},
        {"the interior", {170}, {{40, 10}}, 1, 1, false},
        {"the close icon", {170}, {{80, 8}, {4, 2}}, 50, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestMachine tm(withMouse(MouseKind::ThreeButtons));
        for (const Click& k : c.clicks)
            testing_support::clickAt(tm.script(), 400, k.column, k.row);
        if (!c.closed)
            tm.script().key(400, 27, scan::esc);
        const Browsed b = browse(tm, c.shape, 22);
        EXPECT_EQ(b.topLine, c.topLine);
        EXPECT_EQ(b.leftColumn, c.leftColumn);
        EXPECT_EQ(b.windowShownAfterGo, !c.closed);
    }
}

TEST(ListBrowserEnd, FinishKeyEscapeKeyAndCloseIconEndTheLoop) {
    TestMachine f10;
    f10.script().extendedKey(10, scan::down).extendedKey(10, scan::f10);
    EXPECT_EQ(browse(f10, {100}).topLine, 2);

    // Go gives the mouse cursor and the hardware cursor back as it found them; the window's
    // close icon has already put back what it covered.
    TestMachine tm(withMouse(MouseKind::TwoButtons));
    testing_support::clickAt(tm.script(), 10, 4, 2);
    tm.run([&] {
        startWindowToolkit();
        tui::screen->clearScreen(0x07, '.');
        tui::screen->gotoXY(5, 7);
        tui::screen->setCursorShape(6, 7);
        tui::StringList list;
        fillList(list, {5});
        tui::StringListBrowser browser;
        browser.init();
        browser.window->setPosition(1, 2, 80, 24, 1);
        browser.assignList(list);
        browser.Go();
        EXPECT_FALSE(browser.window->isShown());
        EXPECT_FALSE(tui::mouse->cursorVisible());
        EXPECT_EQ(tui::screen->cursorX(), 5);
        EXPECT_EQ(tui::screen->cursorY(), 7);
        tui::screen->readCursor();
        EXPECT_EQ(tui::screen->cursorTop(), 6);
        EXPECT_EQ(tui::screen->cursorBottom(), 7);
        browser.done();
        EXPECT_EQ(browser.window, nullptr);
    });
    EXPECT_FALSE(testing_support::displayShows(tm, "Line 1"));
}

TEST(ListBrowserErrors, ShowWithoutAListEndsTheProgramWithFailure) {
    TestMachine tm;
    const int code = tm.run([&] {
        startWindowToolkit();
        tui::StringListBrowser browser;
        browser.init();
        browser.Go();
        ADD_FAILURE() << "the program went on";
    });
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(testing_support::displayShows(
        tm, "vozUVOZ error: A list Must be assigned before calling SHOW or GO"));
}

}  // namespace
