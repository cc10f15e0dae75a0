#include <gtest/gtest.h>

#include <vector>

#include "tests/tui_screen/screen_fixture.h"

using machine::Registers;
using namespace testing_support;

namespace {

// The driver draws its text cursor by inverting the colours of the cell under it.
constexpr uint8_t drawnAttr(uint8_t attr) {
    return static_cast<uint8_t>((attr & 0x77) ^ 0x77);
}

struct DriverCalls {
    int shows = 0, hides = 0;
};

// A machine with a mouse whose cursor is shown in column 10, row 5 over a screen of dots,
// and a count of the show and hide calls the program makes after that.
class MouseOverText {
  public:
    MouseOverText() : tm_(testing_support::withMouse(machine::MouseKind::ThreeButtons)) {
        tm_->hookInterrupt(0x33, [this](Registers& r) {
            if (counting_ && r.ax == 1)
                ++calls_.shows;
            if (counting_ && r.ax == 2)
                ++calls_.hides;
            return false;  // on to the driver
        });
    }

    // Runs the writes with the cursor shown, then hides it so that the driver puts back what
    // it saved, and the test sees what the writes left in memory.
    template <class F>
    void run(F&& writes) {
        tm_.run([&] {
            startToolkit();
            tui::screen->clearScreen(0x07, '.');
            tm_->mouse()->moveToCell(9, 4);
            tui::mouse->showCursor();
            shownAttr_ = videoCells(tm_).attrAt(10, 5);
            counting_ = true;
            writes();
            counting_ = false;
            underCursor_ = videoCells(tm_).attrAt(10, 5);
            tui::mouse->hideCursor();
        });
    }

    TestMachine& machine() { return tm_; }
    const DriverCalls& calls() const { return calls_; }
    uint8_t shownAttr() const { return shownAttr_; }
    // The cursor cell's attribute right after the writes, the cursor still shown.
    uint8_t attrUnderShownCursor() const { return underCursor_; }

  private:
    TestMachine tm_;
    DriverCalls calls_;
    bool counting_ = false;
    uint8_t shownAttr_ = 0, underCursor_ = 0;
};

}  // namespace

TEST(ScreenMouse, TheDriversCursorIsDrawnInVideoMemory) {
    MouseOverText m;
    m.run([] {});
    EXPECT_EQ(m.shownAttr(), drawnAttr(0x07));
    EXPECT_EQ(videoCells(m.machine()).attrAt(10, 5), 0x07);
}

TEST(ScreenMouse, ATextOverTheCursorIsWrittenWithTheCursorHidden) {
    struct Case {
        const char* what;
        int x, y, length;
        bool hides;
    };
    const Case cases[] = {
        {"covering the cursor", 5, 5, 8, true},
        {"ending on the cursor", 3, 5, 8, true},
        {"starting on the cursor", 10, 5, 3, true},
        {"ending just before it: the zone reaches one past", 5, 5, 5, true},
        {"ending two before it", 5, 5, 4, false},
        {"right of it", 11, 5, 5, false},
        {"in another row", 5, 6, 20, false},
        // Absolute mode runs a text on into the next row, where a one-row zone misses it.
        {"running on from the row above onto it", 60, 4, 60, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MouseOverText m;
        m.run([&] {
            tui::screen->writeAt(static_cast<uint8_t>(c.x), static_cast<uint8_t>(c.y), 0x1F,
                                 rt::ShortString(static_cast<uint8_t>(c.length), '#'));
        });
        EXPECT_EQ(m.calls().hides, c.hides ? 1 : 0);
        EXPECT_EQ(m.calls().shows, c.hides ? 1 : 0);
        const int first = 80 * (c.y - 1) + c.x - 1;  // cells in memory order
        const int cursor = 80 * 4 + 9;
        const bool covers = first <= cursor && cursor < first + c.length;
        // Still shown after the write, drawn over what is there now.
        EXPECT_EQ(m.attrUnderShownCursor(), drawnAttr(covers ? 0x1F : 0x07));
        // And once hidden, the cell holds the text, not what the driver saved before it.
        const CellView v = videoCells(m.machine());
        EXPECT_EQ(v.charAt(10, 5), covers ? '#' : '.');
        EXPECT_EQ(v.attrAt(10, 5), covers ? 0x1F : 0x07);
    }
}

TEST(ScreenMouse, AWindowWriteTestsTheCursorAtItsAbsoluteCell) {
    MouseOverText m;
    m.run([] {
        tui::screen->setWindow(6, 3, 40, 10);
        tui::screen->writeAt(4, 3, 0x1F, "#");  // column 9, row 5: its zone reaches column 10
        tui::screen->writeAt(5, 3, 0x1F, "#");  // column 10: the cursor's cell
        tui::screen->writeAt(5, 2, 0x1F, "#");  // column 10, row 4
    });
    EXPECT_EQ(m.calls().hides, 2);
    const CellView v = videoCells(m.machine());
    EXPECT_EQ(v.charAt(10, 5), '#');
    EXPECT_EQ(v.attrAt(10, 5), 0x1F);
}

TEST(ScreenMouse, FillsAndCopiesHideTheCursorWhereverItIs) {
    MouseOverText m;
    std::vector<uint8_t> saved(2 * 80 * 25);
    m.run([&] {
        tui::screen->fillAttr(1, 20, 80, 20, 0x30);
        tui::screen->saveRect(1, 1, 80, 25, saved.data());
        tui::screen->restoreRect(1, 1, 80, 25, saved.data());
        tui::Screen copy;
        copy.create();
        copy.grabDisplay();
        copy.putOnDisplay();
        EXPECT_EQ(copy.cells()[2 * (4 * 80 + 9) + 1], 0x07) << "the copy has no cursor in it";
        copy.done();
    });
    EXPECT_EQ(m.calls().hides, 5);
    EXPECT_EQ(m.calls().shows, 5);
    EXPECT_EQ(saved[2 * (4 * 80 + 9) + 1], 0x07) << "the saved cells have no cursor in them";
    EXPECT_EQ(videoCells(m.machine()).attrAt(10, 5), 0x07);
}

TEST(ScreenMouse, AHiddenCursorStaysHidden) {
    MouseOverText m;
    m.run([] {
        tui::mouse->hideCursor();
        tui::screen->writeAt(5, 5, 0x1F, "########");
        tui::screen->fillBox(1, 1, 80, 2, 0x30, ' ');
        std::vector<uint8_t> saved(20);
        tui::screen->saveRect(1, 1, 10, 1, saved.data());
        EXPECT_FALSE(tui::mouse->cursorVisible());
    });
    EXPECT_EQ(m.calls().hides, 1) << "only the test's own";
    EXPECT_EQ(m.calls().shows, 0);
}
