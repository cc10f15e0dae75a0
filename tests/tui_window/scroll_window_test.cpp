#include "tui/window/scroll_window.h"

#include <gtest/gtest.h>

#include <vector>

#include "runtime/console.h"
#include "tests/support/toolkit_fixture.h"
#include "tests/tui_screen/screen_fixture.h"
#include "tui/input/key_input.h"
#include "tui/screen/shadow_style.h"

namespace {

// The program polls for input until the scripted press has come, as the key input does
// before it hands a click to the window.
void pollUntilPressed() {
    bool left = false, middle = false, right = false;
    uint8_t column = 0, row = 0;
    while (!left) {
        (void)rt::keyPressed();
        tui::mouse->status(left, middle, right, column, row);
    }
}

using machine::MouseKind;
using testing_support::CellView;
using testing_support::fillPattern;
using testing_support::startWindowToolkit;
using testing_support::TestMachine;
using testing_support::videoCells;
using testing_support::withMouse;
namespace scan = testing_support::scan;
using namespace tui;

std::vector<uint8_t> textPage(TestMachine& tm) {
    const uint8_t* p = tm->at(0xB800, 0);
    return {p, p + 4000};
}

// A shown window at 10, 5, 70, 20 with both bars, which a drag cannot move.
void showFixedWindow(ScrollWindow& w) {
    w.init();
    w.setPosition(10, 5, 70, 20, 1);
    w.setBoundary(10, 5, 70, 20);
    w.setScrollBars(true, true);
    w.draw();
}

TEST(ScrollWindowEvents, ClicksOnTheFrameBecomeWindowCodes) {
    struct Case {
        InputCode code;
        uint8_t column, row;
        InputCode want;
        uint8_t wantColumn, wantRow;
        bool stillShown;
    };
    const Case cases[] = {
        {clickLeft, 13, 5, winClosed, 13, 5, false},  // the close icon's middle cell
        {clickLeft, 12, 5, winMoved, 12, 5, true},    // its brackets drag
        {clickLeft, 14, 5, winMoved, 14, 5, true},
        {clickLeft, 10, 5, winMoved, 10, 5, true},
        {clickLeft, 70, 5, winMoved, 70, 5, true},
        {clickLeft, 5, 5, clickLeft, 5, 5, true},  // the top row outside the window
        {clickLeft, 70, 6, vbarUp, 70, 6, true},
        {clickLeft, 70, 19, vbarDown, 70, 19, true},
        {clickLeft, 70, 7, vbarAt, 1, 12, true},  // first track cell of 12
        {clickLeft, 70, 18, vbarAt, 12, 12, true},
        {clickLeft, 70, 12, vbarAt, 6, 12, true},
        {clickLeft, 70, 20, clickLeft, 70, 20, true},  // the corner: vertical bar, no part
        {clickLeft, 11, 20, hbarLeft, 11, 20, true},
        {clickLeft, 69, 20, hbarRight, 69, 20, true},
        {clickLeft, 12, 20, hbarAt, 1, 57, true},
        {clickLeft, 68, 20, hbarAt, 57, 57, true},
        {clickLeft, 10, 20, clickLeft, 10, 20, true},
        {clickLeft, 30, 12, clickLeft, 30, 12, true},  // the interior
        {clickRight, 13, 5, clickRight, 13, 5, true},
        {keyDown, 70, 6, keyDown, 70, 6, true},
    };
    TestMachine tm(withMouse(MouseKind::ThreeButtons));
    tm.run([&] {
        startWindowToolkit();
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << c.code << " at " << int(c.column) << "," << int(c.row));
            ScrollWindow w;
            showFixedWindow(w);
            InputCode code = c.code;
            uint8_t column = c.column, row = c.row;
            w.handleEvent(code, column, row);
            EXPECT_EQ(code, c.want);
            EXPECT_EQ(column, c.wantColumn);
            EXPECT_EQ(row, c.wantRow);
            EXPECT_EQ(w.isShown(), c.stillShown);
            w.done();
        }
    });
}

TEST(ScrollWindowEvents, BarsThatAreOffTakeNoClicks) {
    TestMachine tm;
    tm.run([&] {
        startWindowToolkit();
        ScrollWindow w;
        showFixedWindow(w);
        w.setScrollBars(false, false);
        for (const auto& [column, row] : {std::pair<uint8_t, uint8_t>{70, 6}, {70, 12}, {11, 20}}) {
            InputCode code = clickLeft;
            uint8_t c = column, r = row;
            w.handleEvent(code, c, r);
            EXPECT_EQ(code, clickLeft);
            EXPECT_EQ(c, column);
            EXPECT_EQ(r, row);
        }
    });
}

TEST(ScrollWindowBars, DrawingABarKeepsTheWritingWindowAndTheCursor) {
    TestMachine tm;
    tm.run([&] {
        startWindowToolkit();
        ScrollWindow w;
        showFixedWindow(w);
        screen->gotoXY(5, 3);
        w.drawVerticalBar(1, 100);
        w.drawHorizontalBar(40, 80);
        EXPECT_EQ(screen->cursorX(), 5);
        EXPECT_EQ(screen->cursorY(), 3);
        testing_support::expectRect(screen->getWindow(), 11, 6, 69, 19);
        w.setScrollBars(false, true);
        w.drawVerticalBar(100, 100);  // off: the thumb stays on the first track cell
    });
    const CellView v = videoCells(tm);
    EXPECT_EQ(uint8_t(v.charAt(70, 6)), 0x18);   // up arrow
    EXPECT_EQ(uint8_t(v.charAt(70, 19)), 0x19);  // down arrow
    EXPECT_EQ(uint8_t(v.charAt(70, 7)), 0x08);   // the thumb on the first track cell
    EXPECT_EQ(uint8_t(v.charAt(70, 18)), 0xB0);
    EXPECT_EQ(uint8_t(v.charAt(11, 20)), 0x1B);  // left arrow
    EXPECT_EQ(uint8_t(v.charAt(69, 20)), 0x1A);
    EXPECT_EQ(v.attrAt(70, 12), 0x4C);  // the border colour
}

// Runs a keyboard move of a 21 x 6 window at 10, 5 over the pattern and gives the display as
// the key hook saw it when the last key came, and as it is after the move.
struct KeyboardMove {
    std::vector<uint8_t> before, atLastKey, after;
    CellArea rectangle;
    int f7Seen = 0;
};

std::vector<uint8_t>* hookSnapshot = nullptr;
int* hookF7Count = nullptr;
TestMachine* hookMachine = nullptr;

void snapshotHook(InputCode& code) {
    if (code == keyEnter || code == keyEsc)
        *hookSnapshot = textPage(*hookMachine);
    if (code == keyF7)
        ++*hookF7Count;
}

KeyboardMove keyboardMove(const std::vector<uint8_t>& scans, bool boundaryIsWindow) {
    KeyboardMove result;
    TestMachine tm;
    fillPattern(tm);
    uint64_t at = 10;
    for (uint8_t s : scans) {
        if (s == scan::enter)
            tm.script().keyAt(at, 13, s);
        else if (s == scan::esc)
            tm.script().keyAt(at, 27, s);
        else if (s == 'x')
            tm.script().keyAt(at, 'x', 0x2D);
        else
            tm.script().keyAt(at, 0, s);
        at += 10;
    }
    hookSnapshot = &result.atLastKey;
    hookF7Count = &result.f7Seen;
    hookMachine = &tm;
    tm.run([&] {
        startWindowToolkit();
        shadowStyle->setSize(0, 0);
        keyInput->setKeyHook(snapshotHook);
        ScrollWindow w;
        w.init();
        w.setPosition(10, 5, 30, 10, 1);
        if (boundaryIsWindow)
            w.setBoundary(10, 5, 30, 10);
        w.draw();
        result.before = textPage(tm);
        InputCode code = w.moveKey();
        uint8_t column = 1, row = 1;
        w.handleEvent(code, column, row);
        EXPECT_EQ(code, w.moveKey());
        result.after = textPage(tm);
        result.rectangle = w.rectangle();
        testing_support::expectRect(screen->getWindow(), result.rectangle.x1 + 1,
                                    result.rectangle.y1 + 1, result.rectangle.x2 - 1,
                                    result.rectangle.y2 - 1);
        w.done();
    });
    return result;
}

uint16_t cellAt(const std::vector<uint8_t>& page, int x, int y) {
    const size_t i = static_cast<size_t>(2 * (80 * (y - 1) + x - 1));
    return static_cast<uint16_t>(page[i] | page[i + 1] << 8);
}

TEST(WindowMove, OneStepRightShiftsTheWindowAndRepaintsItsOldLeftColumn) {
    TestMachine pattern;
    fillPattern(pattern);
    const std::vector<uint8_t> background = textPage(pattern);
    const KeyboardMove m = keyboardMove({scan::right, scan::enter}, false);
    EXPECT_EQ(m.rectangle.x1, 11);
    EXPECT_EQ(m.rectangle.x2, 31);
    for (int y = 1; y <= 25; ++y) {
        for (int x = 1; x <= 80; ++x) {
            const bool inWindow = x >= 11 && x <= 31 && y >= 5 && y <= 10;
            const uint16_t want = inWindow ? cellAt(m.before, x - 1, y) : cellAt(background, x, y);
            ASSERT_EQ(cellAt(m.atLastKey, x, y), want) << x << "," << y;
        }
    }
}

TEST(WindowMove, KeyboardMovesStayInTheBoundaryAndRemoveRestoresWhatLiesUnder) {
    struct Case {
        std::vector<uint8_t> scans;
        bool boundaryIsWindow;
        int x1, y1;
    };
    const Case cases[] = {
        {{scan::right, scan::right, scan::down, scan::enter}, false, 12, 6},
        {{scan::left, scan::up, scan::esc}, false, 9, 4},  // Esc ends it too, and keeps it
        {{scan::up, scan::up, scan::up, scan::up, scan::up, scan::enter}, false, 10, 1},
        // To the boundary's first column and no further.
        {{scan::left, scan::left, scan::left, scan::left, scan::left, scan::left, scan::left,
          scan::left, scan::left, scan::left, scan::left, scan::enter},
         false,
         1,
         5},
        // The viewer's set-up: the boundary is the window; arrows do nothing, other keys are
        // read and ignored, F7 reaches the key hook, Enter ends.
        {{scan::right, scan::down, 'x', scan::f7, scan::enter}, true, 10, 5},
    };
    TestMachine pattern;
    fillPattern(pattern);
    const std::vector<uint8_t> background = textPage(pattern);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scans.size());
        const KeyboardMove m = keyboardMove(c.scans, c.boundaryIsWindow);
        EXPECT_EQ(m.rectangle.x1, c.x1);
        EXPECT_EQ(m.rectangle.y1, c.y1);
        EXPECT_EQ(m.rectangle.width(), 21);
        EXPECT_EQ(m.rectangle.height(), 6);
        if (c.boundaryIsWindow) {
            EXPECT_EQ(m.after, m.before);
            EXPECT_EQ(m.f7Seen, 1);
        }
    }
}

TEST(WindowMove, RemoveAfterAMoveRestoresTheScreenUnderTheNewPlace) {
    TestMachine tm;
    fillPattern(tm);
    const std::vector<uint8_t> before = textPage(tm);
    tm.script().keyAt(10, 0, scan::right).keyAt(20, 0, scan::down).keyAt(30, 13, scan::enter);
    tm.run([&] {
        startWindowToolkit();
        ScrollWindow w;
        w.init();  // with the default shadow
        w.setPosition(10, 5, 30, 10, 1);
        w.draw();
        InputCode code = w.moveKey();
        uint8_t column = 1, row = 1;
        w.handleEvent(code, column, row);
        w.done();
    });
    EXPECT_EQ(textPage(tm), before);
}

TEST(WindowMove, ADragOnTheTopBorderMovesTheWindowWithItsShadow) {
    TestMachine tm(withMouse(MouseKind::ThreeButtons));
    fillPattern(tm);
    const std::vector<uint8_t> background = textPage(tm);
    // Pressed on the top border at 15, 5; dragged to 20, 8; released.
    tm.script().mouseMoveAt(0, 14, 4).mouseButtonsAt(0, 1).mouseMoveAt(50, 19, 7).mouseButtonsAt(
        100, 0);
    std::vector<uint8_t> shown;
    InputCode code = clickLeft;
    tm.run([&] {
        startWindowToolkit();
        rt::delay(10);
        pollUntilPressed();
        ScrollWindow w;
        w.init();
        w.setPosition(10, 5, 30, 10, 1);
        w.draw();
        uint8_t column = 15, row = 5;
        w.handleEvent(code, column, row);
        EXPECT_EQ(tm->clock().elapsedUs() / 1000, 100u);
        testing_support::expectRect(screen->getWindow(), 16, 9, 34, 12);
        const CellArea r = w.rectangle();
        EXPECT_EQ(r.x1, 15);
        EXPECT_EQ(r.y1, 8);
        EXPECT_EQ(r.x2, 35);
        EXPECT_EQ(r.y2, 13);
        mouse->hideCursor();
        shown = textPage(tm);
        w.done();
    });
    EXPECT_EQ(code, winMoved);
    // The shadow at its new place: two columns right of the window from its second row, and
    // the row below it from its third column; the old shadow's cells are the pattern again.
    EXPECT_EQ(cellAt(shown, 36, 9) >> 8, 0x07);
    EXPECT_EQ(cellAt(shown, 37, 13) >> 8, 0x07);
    EXPECT_EQ(cellAt(shown, 17, 14) >> 8, 0x07);
    EXPECT_EQ(cellAt(shown, 31, 6), cellAt(background, 31, 6));
    EXPECT_EQ(cellAt(shown, 12, 11), cellAt(background, 12, 11));
    EXPECT_EQ(cellAt(shown, 10, 5), cellAt(background, 10, 5));
    EXPECT_EQ(textPage(tm), background);
}

}  // namespace

namespace {

TEST(WindowMove, ADragInsideABoundaryOfTheWindowsOwnSizeMovesNothingButRunsToTheRelease) {
    TestMachine tm(withMouse(MouseKind::ThreeButtons));
    fillPattern(tm);
    tm.script()
        .mouseMoveAt(0, 19, 1)
        .mouseButtonsAt(0, 1)
        .mouseMoveAt(50, 40, 10)
        .mouseButtonsAt(300, 0);
    InputCode code = clickLeft;
    std::vector<uint8_t> before, after;
    tm.run([&] {
        startWindowToolkit();
        shadowStyle->setSize(0, 0);
        rt::delay(10);
        pollUntilPressed();
        ScrollWindow w;
        w.init();
        w.setPosition(1, 2, 80, 24, 1);
        w.setBoundary(1, 2, 80, 24);
        w.draw();
        mouse->hideCursor();
        before = textPage(tm);
        mouse->showCursor();
        uint8_t column = 20, row = 2;
        w.handleEvent(code, column, row);
        EXPECT_GE(tm->clock().elapsedUs() / 1000, 300u);
        const CellArea r = w.rectangle();
        EXPECT_EQ(r.x1, 1);
        EXPECT_EQ(r.y1, 2);
        mouse->hideCursor();
        after = textPage(tm);
    });
    EXPECT_EQ(code, winMoved);
    EXPECT_EQ(after, before);
}

}  // namespace
