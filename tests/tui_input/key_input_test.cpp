#include "tui/input/key_input.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "machine/core/machine.h"
#include "machine/devices/keyboard.h"
#include "runtime/program.h"
#include "tests/support/test_machine.h"
#include "tui/input/case_converter.h"
#include "tui/input/mouse.h"

namespace {

using machine::MouseKind;
using testing_support::TestMachine;
using testing_support::withMouse;
using namespace tui;

// Runs body after the input module's start-up, as docview's start-up makes it; with a mouse,
// the driver shows its pointer, as a program that takes clicks does (and a terminal reports
// the mouse only then).
int inProgram(TestMachine& tm, const std::function<void()>& body) {
    return tm.run([&] {
        rt::runtimeStart();
        startCaseConverter();
        startMouse();
        startKeyInput();
        if (mouse->present())
            mouse->showCursor();
        body();
    });
}

uint64_t nowMs(TestMachine& tm) {
    return tm->clock().elapsedUs() / 1000;
}

// Counters the hooks write to; hooks are plain procedures without an object.
int idleCalls = 0;
std::vector<InputCode> hookSaw;
uint64_t idleCallsAtKeyHook = 0;

void countIdle() {
    ++idleCalls;
}

void escapeInsteadOfF7(InputCode& code) {
    hookSaw.push_back(code);
    idleCallsAtKeyHook = static_cast<uint64_t>(idleCalls);
    if (code == keyF7)
        code = keyEsc;
}

class KeyInputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        idleCalls = 0;
        hookSaw.clear();
        idleCallsAtKeyHook = 0;
    }
};

TEST_F(KeyInputTest, OrdinaryAndExtendedKeys) {
    TestMachine tm;
    tm.script()
        .key(10, 'a', 0x1E)
        .key(10, 27, 0x01)
        .key(10, 13, 0x1C)
        .key(10, 'A', 0x1E, machine::leftShiftFlag)
        .extendedKey(10, 0x41)  // F7
        .extendedKey(10, 0x44)  // F10
        .extendedKey(10, 0x62)  // Ctrl+F5
        .key(10, 0xE0, 0x48)    // Up from the separate cursor block
        .key(10, 0xE0, 0x50, machine::rightShiftFlag);
    std::vector<InputCode> codes;
    EXPECT_EQ(inProgram(tm,
                        [&] {
                            for (int i = 0; i < 9; ++i)
                                codes.push_back(keyInput->getKey());
                        }),
              0);
    EXPECT_EQ(codes, (std::vector<InputCode>{'a', keyEsc, keyEnter, 'A', keyF7, keyF10, keyCtrlF5,
                                             keyUp, 436}));
}

TEST_F(KeyInputTest, ModifiersRecodeOnlyTheCursorBlock) {
    struct Case {
        uint8_t scan, flags;
        InputCode code;
    };
    using machine::altFlag, machine::ctrlFlag, machine::leftShiftFlag, machine::rightShiftFlag;
    const Case cases[] = {
        {0x48, 0, keyUp},
        {0x48, leftShiftFlag, 428},
        {0x48, rightShiftFlag, 428},
        {0x48, altFlag, 408},
        {0x48, ctrlFlag, 448},
        {0x48, altFlag | leftShiftFlag | ctrlFlag, 408},  // Alt first
        {0x48, leftShiftFlag | ctrlFlag, 428},            // then Shift
        {0x47, altFlag, 407},                             // Home: the first of the block
        {0x53, ctrlFlag, 459},                            // Del: the last
        {0x53, leftShiftFlag, 439},
        {0x49, ctrlFlag, 449},
        {0x77, ctrlFlag, 256 + 0x77},  // Ctrl+Home has a scan code of its own
        {0x84, ctrlFlag, keyCtrlPgUp},
        {0x76, ctrlFlag, keyCtrlPgDn},
        {0x46, altFlag, 256 + 0x46},  // just before the block
        {0x54, altFlag, 256 + 0x54},  // just after it
        {0x41, leftShiftFlag, keyF7},
    };
    for (const Case& c : cases) {
        TestMachine tm;
        tm.script().extendedKey(5, c.scan, c.flags);
        InputCode code = 0;
        inProgram(tm, [&] { code = keyInput->getKey(); });
        EXPECT_EQ(code, c.code) << "scan " << int(c.scan) << ", flags " << int(c.flags);
    }
}

TEST_F(KeyInputTest, ModifierQueriesReadTheBiosFlags) {
    struct Case {
        uint8_t flags;
        bool alt, shift, ctrl;
    };
    const Case cases[] = {
        {0x00, false, false, false}, {0x01, false, true, false}, {0x02, false, true, false},
        {0x04, false, false, true},  {0x08, true, false, false}, {0x0F, true, true, true},
        {0xF0, false, false, false},  // the lock keys and Insert
    };
    TestMachine tm;
    inProgram(tm, [&] {
        for (const Case& c : cases) {
            tm->poke8(machine::bda::keyboardFlags, c.flags);
            EXPECT_EQ(keyInput->altDown(), c.alt) << int(c.flags);
            EXPECT_EQ(keyInput->shiftDown(), c.shift) << int(c.flags);
            EXPECT_EQ(keyInput->ctrlDown(), c.ctrl) << int(c.flags);
        }
    });
}

TEST_F(KeyInputTest, HooksRunOnEveryReadAndTheKeyHookMayChangeTheCode) {
    TestMachine tm;
    tm->keyboard().push({0, 0x41, 0});  // F7, already waiting
    tm.script().key(50, 'x');
    inProgram(tm, [&] {
        EXPECT_EQ(keyInput->lastKey(), 0);
        keyInput->setIdleHook(countIdle);
        keyInput->setKeyHook(escapeInsteadOfF7);
        EXPECT_EQ(keyInput->getKey(), keyEsc);
        EXPECT_EQ(keyInput->lastKey(), keyEsc);
        EXPECT_GE(idleCalls, 1);  // even though the key was there from the start
        EXPECT_EQ(idleCallsAtKeyHook, static_cast<uint64_t>(idleCalls));  // idle first
        EXPECT_EQ(keyInput->getKey(), 'x');
        EXPECT_EQ(hookSaw, (std::vector<InputCode>{keyF7, 'x'}));

        keyInput->setIdleHook(noIdleHook);
        keyInput->setKeyHook(noKeyHook);
        const int idleBefore = idleCalls;
        tm->keyboard().push({0, 0x41, 0});
        EXPECT_EQ(keyInput->getKey(), keyF7);
        EXPECT_EQ(idleCalls, idleBefore);
        EXPECT_EQ(hookSaw.size(), 2u);
    });
}

TEST_F(KeyInputTest, TheWaitIdlesTheMachineOnEveryPass) {
    // A wait of 200 ms is a couple of hundred passes of about a millisecond each, with and
    // without a mouse: the loop hands its time to the machine instead of spinning.
    for (MouseKind kind : {MouseKind::None, MouseKind::ThreeButtons}) {
        idleCalls = 0;
        TestMachine tm(withMouse(kind));
        tm.script().key(200, 'k');
        inProgram(tm, [&] {
            keyInput->setIdleHook(countIdle);
            EXPECT_EQ(keyInput->getKey(), 'k');
        });
        EXPECT_GE(idleCalls, 100);
        EXPECT_LE(idleCalls, 400);
    }
}

TEST_F(KeyInputTest, SetFastRepeatAsksTheBiosForTheFastestRate) {
    TestMachine tm;
    inProgram(tm, [] { keyInput->setFastRepeat(); });
    EXPECT_TRUE(tm->keyboard().typematicSet);
    EXPECT_EQ(tm->keyboard().typematicDelay, 0);
    EXPECT_EQ(tm->keyboard().typematicRate, 0);
}

// ---- Mouse buttons (bit 0 left, bit 1 right, bit 2 middle) ----

constexpr uint8_t L = 1, R = 2, M = 4;

// The codes of a script of button changes, each read with getKey.
struct Read {
    InputCode code;
    uint64_t atMs;
    uint8_t column, row;
};

std::vector<Read> readCodes(TestMachine& tm, int count) {
    std::vector<Read> reads;
    inProgram(tm, [&] {
        for (int i = 0; i < count; ++i) {
            const InputCode code = keyInput->getKey();
            reads.push_back(
                {code, nowMs(tm), keyInput->lastMouseColumn(), keyInput->lastMouseRow()});
        }
    });
    return reads;
}

TEST_F(KeyInputTest, ClicksGiveOneCodeForTheButtonsReleasedWithinTheClickWait) {
    struct Case {
        uint8_t down;
        InputCode code;
    };
    const Case cases[] = {
        {L, clickLeft},
        {R, clickRight},
        {M, clickMiddle},
        {L | R, clickLeftRight},
        {L | M, clickLeftMiddle},
        {R | M, clickRightMiddle},
        {L | R | M, clickAllThree},
    };
    for (const Case& c : cases) {
        TestMachine tm(withMouse(MouseKind::ThreeButtons));
        tm.script().mouseMove(0, 9, 4).mouseButtons(100, c.down).mouseButtons(40, 0);
        const std::vector<Read> reads = readCodes(tm, 1);
        EXPECT_EQ(reads[0].code, c.code) << int(c.down);
        EXPECT_EQ(reads[0].column, 10);
        EXPECT_EQ(reads[0].row, 5);
        // The click wait of 100 ms after the press was seen.
        EXPECT_GE(reads[0].atMs, 200u);
        EXPECT_LE(reads[0].atMs, 205u);
    }
}

TEST_F(KeyInputTest, DoubleClicks) {
    struct Case {
        uint8_t first, second;
        InputCode code;
    };
    const Case cases[] = {
        {L, L, doubleLeft},          {R, R, doubleRight},
        {M, M, doubleMiddle},        {L | R, L | R, doubleLeft},  // left before right
        {R | M, R | M, doubleRight},                              // right before middle
        {M, L, clickLeftMiddle},  // two buttons once each is no double click
    };
    for (const Case& c : cases) {
        TestMachine tm(withMouse(MouseKind::ThreeButtons));
        tm.script()
            .mouseButtons(100, c.first)
            .mouseButtons(20, 0)
            .mouseButtons(20, c.second)
            .mouseButtons(20, 0);
        EXPECT_EQ(readCodes(tm, 1)[0].code, c.code) << int(c.first) << "," << int(c.second);
    }
    // A second release after the click wait makes a new click, not a double one.
    TestMachine tm(withMouse(MouseKind::ThreeButtons));
    tm.script().mouseButtons(100, L).mouseButtons(20, 0).mouseButtons(400, L).mouseButtons(20, 0);
    const std::vector<Read> reads = readCodes(tm, 2);
    EXPECT_EQ(reads[0].code, clickLeft);
    EXPECT_EQ(reads[1].code, clickLeft);
}

TEST_F(KeyInputTest, AHeldButtonRepeatsEveryTwentyMilliseconds) {
    TestMachine tm(withMouse(MouseKind::ThreeButtons));
    tm.script()
        .mouseMove(0, 0, 0)
        .mouseButtons(100, R)
        .mouseMove(150, 79, 24)
        .mouseButtons(300, 0)  // at 550 ms
        .key(100, 'q');
    const std::vector<Read> reads = readCodes(tm, 20);
    // Held without a release: the click wait ends with no code formed, so the button that is
    // down gives it.
    EXPECT_EQ(reads[0].code, clickRight);
    EXPECT_GE(reads[0].atMs, 200u);
    EXPECT_LE(reads[0].atMs, 205u);
    // The last pass that sees the button down begins at 540 ms and gives the code at 560.
    for (size_t i = 1; i < 19; ++i) {
        EXPECT_EQ(reads[i].code, clickRight) << i;
        EXPECT_EQ(reads[i].atMs - reads[i - 1].atMs, 20u) << i;
    }
    // Each code carries the cell of its own reading.
    EXPECT_EQ(reads[0].column, 1);
    EXPECT_EQ(reads[0].row, 1);
    EXPECT_EQ(reads[18].atMs, 560u);
    EXPECT_EQ(reads[18].column, 80);
    EXPECT_EQ(reads[18].row, 25);
    EXPECT_EQ(reads[19].code, 'q');
}

TEST_F(KeyInputTest, AButtonPressedSoonAfterTheLastEventCountsAsHeld) {
    // Released and pressed again within 300 ms of the last event: no release counting.
    TestMachine tm(withMouse(MouseKind::ThreeButtons));
    tm.script()
        .mouseButtons(100, L)
        .mouseButtons(20, 0)
        .mouseButtons(150, L | R)  // 170 ms after the first event
        .mouseButtons(30, 0);
    const std::vector<Read> reads = readCodes(tm, 2);
    EXPECT_EQ(reads[0].code, clickLeft);
    EXPECT_EQ(reads[1].code, clickLeft);  // not clickLeftRight
    EXPECT_EQ(reads[1].atMs - 270, 20u);
}

TEST_F(KeyInputTest, TheFirstPressAfterStartIsNew) {
    TestMachine tm(withMouse(MouseKind::ThreeButtons));
    tm.script().mouseButtons(5, L | R).mouseButtons(30, 0);
    const std::vector<Read> reads = readCodes(tm, 1);
    EXPECT_EQ(reads[0].code, clickLeftRight);
}

TEST_F(KeyInputTest, APressAcrossMidnightCountsAsHeld) {
    auto config = withMouse(MouseKind::ThreeButtons);
    config.start = machine::DateTime{2026, 12, 31, 23, 59, 59, 0};
    TestMachine tm(config);
    tm.script()
        .mouseButtons(100, L)
        .mouseButtons(20, 0)
        .mouseButtonsAt(1500, L | R)  // the tick count has wrapped to a small value
        .mouseButtons(30, 0);
    const std::vector<Read> reads = readCodes(tm, 2);
    EXPECT_EQ(reads[0].code, clickLeft);
    // The difference to the last event is negative: a held button, 20 ms, no counting.
    EXPECT_EQ(reads[1].code, clickLeft);
    EXPECT_GE(reads[1].atMs, 1520u);
    EXPECT_LE(reads[1].atMs, 1525u);
}

TEST_F(KeyInputTest, KeysStillComeThroughWithTheMouseInUse) {
    TestMachine tm(withMouse(MouseKind::TwoButtons));
    tm.script().key(30, 'z').mouseButtons(30, L).mouseButtons(20, 0).extendedKey(200, 0x44);
    const std::vector<Read> reads = readCodes(tm, 3);
    EXPECT_EQ(reads[0].code, 'z');
    EXPECT_EQ(reads[1].code, clickLeft);
    EXPECT_EQ(reads[2].code, keyF10);
}

// A two-button driver that says the middle button is down, as some do: the machine's own
// two-button driver never reports it. Function 3 answers with `buttons`; function 6 reports
// the releases set here; everything else goes to the real driver.
struct MiddleReportingDriver {
    uint8_t buttons = 0;
    uint16_t releases[3] = {0, 0, 0};

    void install(TestMachine& tm) {
        tm->hookInterrupt(0x33, [this](machine::Registers& r) {
            if (r.ax == 3) {
                r.bx = buttons;
                r.cx = 16;
                r.dx = 24;
                return true;
            }
            if (r.ax == 6 && r.bx < 3) {
                const uint16_t button = r.bx;
                r.bx = releases[button];
                releases[button] = 0;
                r.cx = r.dx = 0;
                return true;
            }
            return false;
        });
    }
};

TEST_F(KeyInputTest, ATwoButtonMouseNeverCountsMiddleReleases) {
    struct Case {
        uint8_t buttons;
        uint16_t left, right, middle;
        InputCode twoButtons, threeButtons;
    };
    const Case cases[] = {
        {M, 0, 0, 0, clickMiddle, clickMiddle},  // the middle alone: by the fallback
        {M, 0, 0, 1, clickMiddle, clickMiddle},  {L | M, 1, 0, 1, clickLeft, clickLeftMiddle},
        {M, 0, 0, 2, clickMiddle, doubleMiddle}, {R | M, 0, 1, 2, clickRight, doubleMiddle},
    };
    for (const Case& c : cases) {
        for (MouseKind kind : {MouseKind::TwoButtons, MouseKind::ThreeButtons}) {
            TestMachine tm(withMouse(kind));
            MiddleReportingDriver driver;
            driver.install(tm);
            InputCode code = 0;
            inProgram(tm, [&] {
                driver.buttons = c.buttons;
                driver.releases[0] = c.left;
                driver.releases[1] = c.right;
                driver.releases[2] = c.middle;
                code = keyInput->getKey();
                EXPECT_EQ(keyInput->lastMouseColumn(), 3);
                EXPECT_EQ(keyInput->lastMouseRow(), 4);
            });
            EXPECT_EQ(code, kind == MouseKind::TwoButtons ? c.twoButtons : c.threeButtons)
                << int(c.buttons) << " " << c.left << c.right << c.middle << " "
                << (kind == MouseKind::TwoButtons ? "two" : "three");
        }
    }
}

}  // namespace
