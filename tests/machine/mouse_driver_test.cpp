#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "machine/core/machine.h"
#include "machine/drivers/mouse_driver.h"
#include "tests/support/test_machine.h"

using machine::MouseKind;
using machine::NoDriverVector;
using machine::Registers;
using testing_support::TestMachine;
using testing_support::withMouse;

namespace {

Registers call33(TestMachine& tm, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    return testing_support::callInterrupt(tm.machine(), 0x33, ax, bx, cx, dx);
}

// The word (character, then attribute) of a 0-based cell on the 80-column page at seg.
uint16_t cellWord(TestMachine& tm, int column, int row, uint16_t seg = 0xB800) {
    return tm->peek16((static_cast<uint32_t>(seg) << 4) +
                      static_cast<uint32_t>(row * 80 + column) * 2);
}
void putCell(TestMachine& tm, int column, int row, uint16_t word, uint16_t seg = 0xB800) {
    tm->poke16((static_cast<uint32_t>(seg) << 4) + static_cast<uint32_t>(row * 80 + column) * 2,
               word);
}

constexpr uint16_t drawnWithDefaults(uint16_t cell) {
    return static_cast<uint16_t>((cell & 0x77FF) ^ 0x7700);
}

}  // namespace

TEST(MouseDriver, VectorAndResetAnswerFollowTheConfiguration) {
    struct Case {
        MouseKind kind;
        NoDriverVector vector;
        bool installed;
        uint16_t buttons;
    };
    const Case cases[] = {
        {MouseKind::None, NoDriverVector::Nil, false, 0},
        {MouseKind::None, NoDriverVector::IretStub, false, 0},
        {MouseKind::TwoButtons, NoDriverVector::Nil, true, 2},
        {MouseKind::ThreeButtons, NoDriverVector::IretStub, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind) * 10 + static_cast<int>(c.vector));
        TestMachine tm(withMouse(c.kind, c.vector));
        const uint16_t offset = tm->peek16(0x33 * 4);
        const uint16_t segment = tm->peek16(0x33 * 4 + 2);
        ASSERT_NE(tm->mouse(), nullptr);
        EXPECT_EQ(tm->mouse()->installed(), c.installed);
        if (c.installed) {
            EXPECT_NE(tm->peek8((static_cast<uint32_t>(segment) << 4) + offset), 0xCF);
            const Registers r = call33(tm, 0x0000);
            EXPECT_EQ(r.ax, 0xFFFF);
            EXPECT_EQ(r.bx, c.buttons);
        } else if (c.vector == NoDriverVector::Nil) {
            EXPECT_EQ(segment, 0);
            EXPECT_EQ(offset, 0);
        } else {
            EXPECT_EQ(tm->peek8((static_cast<uint32_t>(segment) << 4) + offset), 0xCF);
            EXPECT_EQ(call33(tm, 0x0000).ax, 0x0000);  // nobody answers
        }
    }
}

TEST(MouseDriver, ReportsWithoutADriverGoNowhere) {
    TestMachine tm(withMouse(MouseKind::None));
    putCell(tm, 0, 0, 0x0741);
    tm->mouse()->moveToCell(0, 0);
    tm->mouse()->setButtons(1);
    EXPECT_EQ(cellWord(tm, 0, 0), 0x0741);
}

TEST(MouseDriver, ResetCentresTheHiddenPointerAndForgetsTheButtons) {
    TestMachine tm(withMouse(MouseKind::TwoButtons));
    putCell(tm, 3, 4, 0x1E41);
    tm->mouse()->moveToCell(3, 4);
    tm->mouse()->setButtons(1);
    call33(tm, 0x0001);
    call33(tm, 0x0000);
    EXPECT_FALSE(tm->mouse()->cursorShown());
    const Registers r = call33(tm, 0x0003);
    EXPECT_EQ(r.cx, 320);
    EXPECT_EQ(r.dx, 100);
    EXPECT_EQ(call33(tm, 0x0005, 0).bx, 0);
    EXPECT_EQ(cellWord(tm, 3, 4), 0x1E41);    // the cursor is gone, the cell is as before
    EXPECT_EQ(cellWord(tm, 40, 12), 0x0720);  // and not drawn at the centre
}

TEST(MouseDriver, PositionIsEightVirtualPixelsPerCellAndStaysOnTheScreen) {
    TestMachine tm(withMouse(MouseKind::TwoButtons));
    struct Case {
        uint8_t column, row;
        uint16_t x, y;
    };
    const Case cases[] = {{0, 0, 0, 0}, {10, 5, 80, 40}, {79, 24, 632, 192}, {200, 99, 632, 192}};
    for (const Case& c : cases) {
        tm->mouse()->moveToCell(c.column, c.row);
        const Registers r = call33(tm, 0x0003);
        EXPECT_EQ(r.cx, c.x) << int(c.column);
        EXPECT_EQ(r.dx, c.y) << int(c.row);
    }
    call33(tm, 0x0004, 0, 1000, 0xFFFF);  // far right, and a negative row
    const Registers r = call33(tm, 0x0003);
    EXPECT_EQ(r.cx, 639);
    EXPECT_EQ(r.dx, 0);
}

TEST(MouseDriver, RangesConfineThePointer) {
    TestMachine tm(withMouse(MouseKind::TwoButtons));
    call33(tm, 0x0007, 0, 160, 80);  // given the wrong way round, as drivers accept
    call33(tm, 0x0008, 0, 16, 64);
    tm->mouse()->moveToCell(0, 20);
    const Registers r = call33(tm, 0x0003);
    EXPECT_EQ(r.cx, 80);
    EXPECT_EQ(r.dx, 64);
}

TEST(MouseDriver, PressesAndReleasesAreCountedPerButtonAndClearedOnRead) {
    TestMachine tm(withMouse(MouseKind::ThreeButtons));
    auto& driver = *tm->mouse();
    driver.moveToCell(2, 3);
    driver.setButtons(0x1);  // left down
    driver.moveToCell(5, 6);
    driver.setButtons(0x0);  // left up
    driver.setButtons(0x5);  // left and middle down
    driver.moveToCell(7, 8);

    Registers r = call33(tm, 0x0005, 0);
    EXPECT_EQ(r.ax, 0x5);  // the buttons down now
    EXPECT_EQ(r.bx, 2);
    EXPECT_EQ(r.cx, 40);  // where the last press was
    EXPECT_EQ(r.dx, 48);
    EXPECT_EQ(call33(tm, 0x0005, 0).bx, 0);

    r = call33(tm, 0x0006, 0);
    EXPECT_EQ(r.bx, 1);
    EXPECT_EQ(r.cx, 40);
    EXPECT_EQ(r.dx, 48);
    EXPECT_EQ(call33(tm, 0x0006, 0).bx, 0);

    EXPECT_EQ(call33(tm, 0x0005, 2).bx, 1);  // middle
    EXPECT_EQ(call33(tm, 0x0005, 1).bx, 0);  // right
    driver.setButtons(0x0);
    r = call33(tm, 0x0006, 2);
    EXPECT_EQ(r.bx, 1);
    EXPECT_EQ(r.cx, 56);
    EXPECT_EQ(r.dx, 64);
}

// A terminal sends a report for every cell a drag crosses, each with the button still held:
// only the report that put the button down is a press.
TEST(MouseDriver, ADragIsOnePressWhereTheButtonWentDown) {
    struct Report {
        uint8_t column, row, buttons;
    };
    struct Case {
        const char* what;
        std::vector<Report> reports;
        uint16_t button, presses, pressX, pressY, releases;
    };
    const Case cases[] = {
        {"left drag", {{2, 3, 1}, {3, 3, 1}, {4, 4, 1}, {9, 9, 1}}, 0, 1, 16, 24, 0},
        {"left drag let go", {{2, 3, 1}, {6, 7, 1}, {6, 7, 0}}, 0, 1, 16, 24, 1},
        {"right drag", {{1, 1, 2}, {5, 1, 2}, {5, 2, 2}}, 1, 1, 8, 8, 0},
        {"a second button joins a drag", {{2, 3, 1}, {4, 5, 3}, {6, 7, 3}}, 0, 1, 16, 24, 0},
        {"the joining button's own press", {{2, 3, 1}, {4, 5, 3}, {6, 7, 3}}, 1, 1, 32, 40, 0},
        {"two clicks", {{2, 3, 1}, {2, 3, 0}, {7, 8, 1}, {8, 8, 1}}, 0, 2, 56, 64, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestMachine tm(withMouse(MouseKind::ThreeButtons));
        auto& driver = *tm->mouse();
        for (const Report& report : c.reports) {
            driver.moveToCell(report.column, report.row);
            driver.setButtons(report.buttons);
        }
        const Registers pressed = call33(tm, 0x0005, c.button);
        EXPECT_EQ(pressed.bx, c.presses);
        EXPECT_EQ(pressed.cx, c.pressX);
        EXPECT_EQ(pressed.dx, c.pressY);
        EXPECT_EQ(call33(tm, 0x0006, c.button).bx, c.releases);
    }
}

TEST(MouseDriver, ATwoButtonMouseHasNoMiddleButton) {
    TestMachine tm(withMouse(MouseKind::TwoButtons));
    tm->mouse()->setButtons(0x7);
    EXPECT_EQ(call33(tm, 0x0003).bx, 0x3);
    EXPECT_EQ(call33(tm, 0x0005, 2).bx, 0);
}

TEST(MouseDriver, ShowAndHideFollowTheDriversCounter) {
    TestMachine tm(withMouse(MouseKind::TwoButtons));
    call33(tm, 0x0000);
    putCell(tm, 40, 12, 0x1E41);
    auto shown = [&] {
        const bool drawn = cellWord(tm, 40, 12) == drawnWithDefaults(0x1E41);
        EXPECT_EQ(tm->mouse()->cursorShown(), drawn);
        return drawn;
    };
    EXPECT_FALSE(shown());
    call33(tm, 0x0001);
    EXPECT_TRUE(shown());
    EXPECT_EQ(cellWord(tm, 40, 12), 0x6141);
    call33(tm, 0x0001);  // already shown: the counter stays at its top
    call33(tm, 0x0002);
    EXPECT_FALSE(shown());
    EXPECT_EQ(cellWord(tm, 40, 12), 0x1E41);
    call33(tm, 0x0002);
    call33(tm, 0x0001);
    EXPECT_FALSE(shown());  // hidden twice needs two shows
    call33(tm, 0x0001);
    EXPECT_TRUE(shown());
}

TEST(MouseDriver, TheCursorMovesWithThePointerAndPutsCellsBack) {
    TestMachine tm(withMouse(MouseKind::TwoButtons));
    call33(tm, 0x0000);
    putCell(tm, 1, 1, 0x0731);
    putCell(tm, 2, 1, 0x0732);
    tm->mouse()->moveToCell(1, 1);
    call33(tm, 0x0001);
    EXPECT_EQ(cellWord(tm, 1, 1), drawnWithDefaults(0x0731));
    tm->mouse()->moveToCell(2, 1);
    EXPECT_EQ(cellWord(tm, 1, 1), 0x0731);
    EXPECT_EQ(cellWord(tm, 2, 1), drawnWithDefaults(0x0732));
    call33(tm, 0x0004, 0, 8, 8);  // the program moves it back
    EXPECT_EQ(cellWord(tm, 2, 1), 0x0732);
    EXPECT_EQ(cellWord(tm, 1, 1), drawnWithDefaults(0x0731));
}

TEST(MouseDriver, TextCursorMasksShapeTheCursor) {
    TestMachine tm(withMouse(MouseKind::TwoButtons));
    call33(tm, 0x0000);
    putCell(tm, 40, 12, 0x1E41);
    call33(tm, 0x0001);
    call33(tm, 0x000A, 0, 0x00FF, 0x4F00);  // keep the character, white on red
    EXPECT_EQ(cellWord(tm, 40, 12), 0x4F41);
    call33(tm, 0x000A, 0, 0x0000, 0x0FDB);  // a solid block
    EXPECT_EQ(cellWord(tm, 40, 12), 0x0FDB);
    call33(tm, 0x0002);
    EXPECT_EQ(cellWord(tm, 40, 12), 0x1E41);
}

TEST(MouseDriver, AProgramsWriteOverTheCursorCellIsKept) {
    TestMachine tm(withMouse(MouseKind::TwoButtons));
    call33(tm, 0x0000);
    putCell(tm, 40, 12, 0x0741);
    call33(tm, 0x0001);
    putCell(tm, 40, 12, 0x1F5A);  // the program writes without hiding the cursor
    tm->mouse()->moveToCell(0, 0);
    EXPECT_EQ(cellWord(tm, 40, 12), 0x1F5A);
    putCell(tm, 0, 0, 0x0E2A);
    call33(tm, 0x0002);
    EXPECT_EQ(cellWord(tm, 0, 0), 0x0E2A);
}

TEST(MouseDriver, TheCursorIsDrawnOnTheActiveTextPage) {
    auto config = withMouse(MouseKind::TwoButtons);
    config.adapter = machine::Adapter::Mda;
    config.startMode = 7;
    TestMachine tm(config);
    call33(tm, 0x0000);
    putCell(tm, 40, 12, 0x0741, 0xB000);
    call33(tm, 0x0001);
    EXPECT_EQ(cellWord(tm, 40, 12, 0xB000), drawnWithDefaults(0x0741));
    call33(tm, 0x0002);

    TestMachine colour(withMouse(MouseKind::TwoButtons));
    Registers page;
    page.ax = 0x0501;  // select page 1
    colour->interrupt(0x10, page);
    ASSERT_EQ(colour->peek16(machine::bda::pageStart), 0x1000);
    const uint32_t onPageOne = 0xB8000 + 0x1000 + (12 * 80 + 40) * 2;
    colour->poke16(onPageOne, 0x1E41);
    call33(colour, 0x0000);
    call33(colour, 0x0001);
    EXPECT_EQ(colour->peek16(onPageOne), drawnWithDefaults(0x1E41));
    EXPECT_EQ(cellWord(colour, 40, 12), 0x0720);
}

TEST(MouseDriver, AfterAModeSetTheCursorSavesTheNewCell) {
    TestMachine tm(withMouse(MouseKind::TwoButtons));
    call33(tm, 0x0000);
    putCell(tm, 40, 12, 0x1E41);
    call33(tm, 0x0001);
    Registers mode;
    mode.ax = 0x0003;  // clears video memory and tells the driver
    tm->interrupt(0x10, mode);
    EXPECT_EQ(cellWord(tm, 40, 12), drawnWithDefaults(0x0720));
    call33(tm, 0x0002);
    EXPECT_EQ(cellWord(tm, 40, 12), 0x0720);
}

TEST(MouseDriver, AStatusPollThatFindsNothingNewLetsTimePass) {
    // A loop that asks for the status until the left button goes up sees the release that the
    // script brings 50 ms later; a redraw's questions and a program that waits between its
    // questions are not slowed.
    TestMachine tm(withMouse(MouseKind::ThreeButtons));
    tm.script().mouseButtons(0, 1).mouseButtons(50, 0);
    const int code = tm.run([&] {
        int polls = 0;
        while ((call33(tm, 0x0003).bx & 1) == 0 && polls < 100'000)
            ++polls;
        while ((call33(tm, 0x0003).bx & 1) != 0 && polls < 100'000)
            ++polls;
        EXPECT_LT(polls, 100'000);
        EXPECT_GE(tm->clock().elapsedUs(), 50'000u);

        // A screen module's questions before each write of a redraw: no time passes.
        const uint64_t redrawStart = tm->clock().elapsedUs();
        for (int i = 0; i < 200; ++i)
            (void)call33(tm, 0x0003);
        EXPECT_EQ(tm->clock().elapsedUs(), redrawStart);

        const uint64_t before = tm->clock().elapsedUs();
        for (int i = 0; i < 10; ++i) {
            tm->delay(20'000);
            (void)call33(tm, 0x0003);
        }
        EXPECT_EQ(tm->clock().elapsedUs() - before, 200'000u);
    });
    EXPECT_EQ(code, 0);
}
