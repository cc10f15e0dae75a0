#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "machine/core/machine.h"
#include "machine/drivers/mouse_driver.h"
#include "runtime/heap.h"
#include "runtime/system.h"
#include "tests/support/test_machine.h"
#include "tui/input/mouse.h"

using machine::MouseKind;
using machine::NoDriverVector;
using machine::Registers;
using testing_support::TestMachine;
using testing_support::withMouse;
using tui::MouseDevice;

namespace {

// Notes every driver function the program calls, then lets the driver answer.
std::vector<uint16_t>& recordDriverCalls(TestMachine& tm) {
    auto* calls = &tm->own(std::make_unique<std::vector<uint16_t>>());
    tm->hookInterrupt(0x33, [calls](Registers& r) {
        calls->push_back(r.ax);
        return false;
    });
    return *calls;
}

long countOf(const std::vector<uint16_t>& calls, uint16_t function) {
    return std::count(calls.begin(), calls.end(), function);
}

void setPixelPosition(uint16_t x, uint16_t y) {
    rt::Registers r;
    r.ax = 0x0004;
    r.cx = x;
    r.dx = y;
    rt::intr(0x33, r);
}

}  // namespace

TEST(MouseDevice, WithoutADriverEveryOperationIsNeutral) {
    for (const NoDriverVector vector : {NoDriverVector::Nil, NoDriverVector::IretStub}) {
        SCOPED_TRACE(static_cast<int>(vector));
        TestMachine tm(withMouse(MouseKind::None, vector));
        auto& calls = recordDriverCalls(tm);
        MouseDevice m;
        m.init();
        EXPECT_FALSE(m.present());
        EXPECT_EQ(m.buttonCount(), 0);
        m.showCursor();
        EXPECT_FALSE(m.cursorVisible());
        bool left = true, middle = true, right = true;
        uint8_t column = 9, row = 9;
        m.status(left, middle, right, column, row);
        EXPECT_FALSE(left || middle || right);
        EXPECT_EQ(column, 1);
        EXPECT_EQ(row, 1);
        column = 7;
        row = 8;
        m.position(column, row);
        EXPECT_EQ(column, 7);
        EXPECT_EQ(row, 8);
        EXPECT_FALSE(m.cursorInZone(1, 1, 80, 25));
        EXPECT_TRUE(calls.empty());  // a vector with no driver behind it is never called
    }
}

TEST(MouseDevice, FindsTheDriverAndItsButtons) {
    struct Case {
        MouseKind kind;
        uint8_t buttons;
    };
    for (const Case c : {Case{MouseKind::TwoButtons, 2}, Case{MouseKind::ThreeButtons, 3}}) {
        TestMachine tm(withMouse(c.kind));
        auto& calls = recordDriverCalls(tm);
        MouseDevice m;
        m.init();
        EXPECT_TRUE(m.present());
        EXPECT_EQ(m.buttonCount(), c.buttons);
        EXPECT_FALSE(m.cursorVisible());
        EXPECT_EQ(calls, (std::vector<uint16_t>{0, 0}));
    }
}

TEST(MouseDevice, ADriverWhoseResetFailsIsAbsent) {
    TestMachine tm(withMouse(MouseKind::TwoButtons));
    tm->hookInterrupt(0x33, [](Registers& r) {
        if (r.ax != 0)
            return false;
        r.ax = 0;
        r.bx = 2;
        return true;
    });
    MouseDevice m;
    m.init();
    EXPECT_FALSE(m.present());
    EXPECT_EQ(m.buttonCount(), 0);
}

TEST(MouseDevice, TheVisibleFlagIsNotACounter) {
    TestMachine tm(withMouse(MouseKind::TwoButtons));
    auto& calls = recordDriverCalls(tm);
    MouseDevice m;
    m.init();
    const uint32_t centre = 0xB8000 + (12 * 80 + 40) * 2;
    tm->poke16(centre, 0x1E41);
    m.showCursor();
    m.showCursor();
    EXPECT_TRUE(m.cursorVisible());
    EXPECT_EQ(countOf(calls, 1), 1);
    EXPECT_NE(tm->peek16(centre), 0x1E41);  // the driver draws its cursor
    m.hideCursor();
    EXPECT_FALSE(m.cursorVisible());
    EXPECT_EQ(tm->peek16(centre), 0x1E41);
    m.hideCursor();
    EXPECT_EQ(countOf(calls, 2), 1);
    m.showCursor();
    EXPECT_NE(tm->peek16(centre), 0x1E41);  // one show brings it back
}

TEST(MouseDevice, PixelsBecomeOneBasedCells) {
    TestMachine tm(withMouse(MouseKind::TwoButtons));
    MouseDevice m;
    m.init();
    struct Case {
        uint16_t x, y;
        uint8_t column, row;
    };
    const Case cases[] = {
        {0, 0, 1, 1}, {7, 7, 1, 1}, {8, 15, 2, 2}, {632, 192, 80, 25}, {639, 199, 80, 25}};
    for (const Case& c : cases) {
        setPixelPosition(c.x, c.y);
        uint8_t column = 0, row = 0;
        m.position(column, row);
        EXPECT_EQ(column, c.column) << c.x;
        EXPECT_EQ(row, c.row) << c.y;
    }
}

TEST(MouseDevice, StatusGivesLeftMiddleRightThenTheCell) {
    TestMachine tm(withMouse(MouseKind::ThreeButtons));
    MouseDevice m;
    m.init();
    tm->mouse()->moveToCell(9, 4);
    struct Case {
        uint8_t buttons;
        bool left, middle, right;
    };
    const Case cases[] = {{0x0, false, false, false},
                          {0x1, true, false, false},
                          {0x2, false, false, true},
                          {0x4, false, true, false},
                          {0x7, true, true, true}};
    for (const Case& c : cases) {
        tm->mouse()->setButtons(c.buttons);
        bool left = false, middle = false, right = false;
        uint8_t column = 0, row = 0;
        m.status(left, middle, right, column, row);
        EXPECT_EQ(left, c.left) << int(c.buttons);
        EXPECT_EQ(middle, c.middle) << int(c.buttons);
        EXPECT_EQ(right, c.right) << int(c.buttons);
        EXPECT_EQ(column, 10);
        EXPECT_EQ(row, 5);
    }
}

TEST(MouseDevice, PressAndReleaseInfoCountAndClear) {
    TestMachine tm(withMouse(MouseKind::TwoButtons));
    MouseDevice m;
    m.init();
    auto& driver = *tm->mouse();
    driver.moveToCell(0, 0);
    driver.setButtons(0x2);
    driver.setButtons(0x0);
    driver.moveToCell(19, 9);
    driver.setButtons(0x2);
    uint8_t column = 0, row = 0;
    EXPECT_EQ(m.pressInfo(MouseDevice::rightButton, column, row), 2);
    EXPECT_EQ(column, 20);
    EXPECT_EQ(row, 10);
    EXPECT_EQ(m.pressInfo(MouseDevice::rightButton, column, row), 0);
    EXPECT_EQ(m.pressInfo(MouseDevice::leftButton, column, row), 0);
    EXPECT_EQ(m.releaseInfo(MouseDevice::rightButton, column, row), 1);
    EXPECT_EQ(column, 1);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(m.releaseInfo(MouseDevice::rightButton, column, row), 0);
}

TEST(MouseDevice, CountsAreTheLowByteOfTheDriversAnswer) {
    TestMachine tm(withMouse(MouseKind::TwoButtons));
    MouseDevice m;
    m.init();
    tm->hookInterrupt(0x33, [](Registers& r) {
        if (r.ax != 5 && r.ax != 6)
            return false;
        r.bx = r.ax == 5 ? 0x0105 : 0x0203;
        r.cx = 16;
        r.dx = 24;
        return true;
    });
    uint8_t column = 0, row = 0;
    EXPECT_EQ(m.pressInfo(MouseDevice::leftButton, column, row), 5);
    EXPECT_EQ(column, 3);
    EXPECT_EQ(row, 4);
    EXPECT_EQ(m.releaseInfo(MouseDevice::leftButton, column, row), 3);
}

TEST(MouseDevice, TheZoneTestIsInclusiveAndNeedsAShownCursor) {
    TestMachine tm(withMouse(MouseKind::TwoButtons));
    MouseDevice m;
    m.init();
    tm->mouse()->moveToCell(9, 4);  // cell (10, 5)
    EXPECT_FALSE(m.cursorInZone(1, 1, 80, 25));
    m.showCursor();
    struct Case {
        uint8_t x1, y1, x2, y2;
        bool inside;
    };
    const Case cases[] = {
        {10, 5, 10, 5, true},  {1, 1, 10, 5, true},  {10, 5, 80, 25, true}, {11, 1, 80, 25, false},
        {1, 6, 80, 25, false}, {1, 1, 9, 25, false}, {1, 1, 80, 4, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m.cursorInZone(c.x1, c.y1, c.x2, c.y2), c.inside)
            << int(c.x1) << "," << int(c.y1) << "-" << int(c.x2) << "," << int(c.y2);
    m.hideCursor();
    EXPECT_FALSE(m.cursorInZone(10, 5, 10, 5));
}

TEST(MouseDevice, StartMouseMakesTheGlobalWithTheCursorHidden) {
    TestMachine tm(withMouse(MouseKind::ThreeButtons));
    tm.run([] {
        rt::heapReset(1u << 16);
        tui::startMouse();
    });
    ASSERT_NE(tui::mouse, nullptr);
    EXPECT_TRUE(tui::mouse->present());
    EXPECT_EQ(tui::mouse->buttonCount(), 3);
    EXPECT_FALSE(tui::mouse->cursorVisible());
}
