#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/core/machine.h"
#include "machine/dos/dos_prompt.h"
#include "runtime/short_string.h"
#include "runtime/system.h"
#include "tests/support/test_machine.h"

using machine::Registers;
using testing_support::TestMachine;

TEST(MachineCore, ExitCodeComesBackFromRun) {
    TestMachine tm;
    EXPECT_EQ(tm.run([] { rt::halt(7); }), 7);
    EXPECT_EQ(tm.run([] {}), 0);
}

TEST(MachineCore, TickCountFollowsVirtualTimeAndWrapsAtMidnight) {
    auto config = testing_support::virtualConfig();
    config.start = machine::DateTime{2026, 12, 31, 23, 59, 59, 0};
    TestMachine tm(config);
    const uint32_t before = tm->peek32(machine::bda::tickCount);
    EXPECT_EQ(before, 0x1800B0u - 19);  // one second before midnight: about 18.2 ticks
    tm->delay(2'000'000);
    EXPECT_LT(tm->peek32(machine::bda::tickCount), 40u);
    Registers r;
    tm->interrupt(0x1A, r);
    EXPECT_EQ(r.al(), 1);  // midnight passed
    Registers d;
    d.setAh(0x2A);
    tm->interrupt(0x21, d);
    EXPECT_EQ(d.cx, 2027);
    EXPECT_EQ(d.dh(), 1);
    EXPECT_EQ(d.dl(), 1);
    EXPECT_EQ(d.al(), 5);  // 1 January 2027 is a Friday
}

// The midnight flag (1Ah AL) says that the date changed since the last read; the tick count
// wraps with it and never reaches 1800h:00B0h.
struct MidnightCase {
    const char* name;
    machine::DateTime start;
    std::vector<uint64_t> waitsMs;         // the flag is read after each wait
    std::vector<uint8_t> flagsAfterWaits;  // what each read gives
};

class MidnightFlag : public ::testing::TestWithParam<MidnightCase> {};

TEST_P(MidnightFlag, IsSetOnlyWhenTheDateChanges) {
    auto config = testing_support::virtualConfig();
    config.start = GetParam().start;
    TestMachine tm(config);
    for (size_t i = 0; i < GetParam().waitsMs.size(); ++i) {
        tm->delay(GetParam().waitsMs[i] * 1000);
        Registers r;
        tm->interrupt(0x1A, r);
        EXPECT_EQ(r.al(), GetParam().flagsAfterWaits[i]) << "after wait " << i;
        EXPECT_LT((static_cast<uint32_t>(r.cx) << 16) | r.dx, 0x1800B0u) << "after wait " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, MidnightFlag,
    ::testing::Values(
        MidnightCase{"NoonToElevenNextDayThenPastNoon",
                     {2026, 12, 22, 12, 0, 0, 0},
                     {23 * 3'600'000ull, 90 * 60'000ull},
                     {1, 0}},
        MidnightCase{
            "LastTickOfTheDayIsStillToday", {2026, 12, 22, 23, 59, 59, 0}, {999, 1, 20}, {0, 1, 0}},
        MidnightCase{"TwoDaysAtOnce", {2026, 12, 22, 8, 0, 0, 0}, {48 * 3'600'000ull}, {1}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(MachineCore, KeysArriveAtTheirScriptedTimeWithTheirModifiers) {
    TestMachine tm;
    tm.script().keyAt(100, 0, 0x48, machine::leftShiftFlag).key(50, 'a');
    Registers r;
    r.setAh(0x00);
    tm->interrupt(0x16, r);
    EXPECT_EQ(r.ax, 0x4800);
    EXPECT_EQ(tm->clock().elapsedUs(), 100'000u);
    EXPECT_EQ(tm->peek8(machine::bda::keyboardFlags) & 0x0F, machine::leftShiftFlag);
    r.setAh(0x00);
    tm->interrupt(0x16, r);
    EXPECT_EQ(r.al(), 'a');
    EXPECT_EQ(tm->peek8(machine::bda::keyboardFlags) & 0x0F, 0);
}

TEST(MachineCore, WaitingForAKeyAfterTheScriptFailsAtOnce) {
    TestMachine tm;
    Registers r;
    EXPECT_THROW(tm->interrupt(0x16, r), machine::InputEnded);
    EXPECT_THROW(
        {
            for (;;) {
                Registers p;
                p.setAh(0x01);
                tm->interrupt(0x16, p);
            }
        },
        machine::InputEnded);
}

TEST(ShortString, KeepsAtMost255Characters) {
    rt::ShortString s(200, 'x');
    s += rt::ShortString(100, 'y');
    EXPECT_EQ(s.length(), 255);
    EXPECT_EQ(s[254], 'y');
    EXPECT_EQ(rt::ShortString("abc").substr(1), "bc");
    EXPECT_EQ(rt::ShortString("abc").substr(5), "");
    EXPECT_EQ(rt::ShortString("ab") + "cd", "abcd");
}

TEST(MachineCore, TheCommandLineShowsAtThePromptOfTheCurrentDirectory) {
    auto config = testing_support::virtualConfig();
    config.currentDirectory = "/tmp/crewdocuments";
    TestMachine tm(config);
    machine::showCommandLine(tm.machine(), "docview");
    std::string row;
    for (int x = 1; x <= 20; ++x)
        row += static_cast<char>(tm.charAt(x, 1));
    EXPECT_EQ(row, "C:\\CREWDOCU>docview ");
    EXPECT_EQ(tm->peek8(machine::bda::cursorPositions + 1), 1);  // the cursor waits on row 2
    EXPECT_EQ(tm->peek8(machine::bda::cursorPositions), 0);
    EXPECT_EQ(tm.attrAt(1, 1), 0x07);
}

TEST(MachineCore, ScriptedEventsArriveInTimeOrderWhateverOrderTheyWereGiven) {
    TestMachine tm;
    tm.script().keyAt(300, 'c').keyAt(100, 'a').keyAt(200, 'b').keyAt(200, 'B');
    std::string typed;
    for (int i = 0; i < 4; ++i) {
        Registers r;
        tm->interrupt(0x16, r);
        typed += static_cast<char>(r.al());
    }
    EXPECT_EQ(typed, "abBc");
    EXPECT_EQ(tm->clock().elapsedUs(), 300'000u);
}

TEST(ProgramRoutines, AVectorSetToTheProgramsCodeSendsItsInterruptsThere) {
    testing_support::TestMachine tm;
    machine::Machine& m = tm.machine();
    int calls = 0;
    m.defineProgramRoutine(0x1234, 0x0010, [&calls](machine::Registers& r) {
        ++calls;
        r.setAl(3);
    });
    // DOS 35h gives the vector as it stands, 25h sets it.
    const machine::Registers before = testing_support::callInterrupt(m, 0x21, 0x3524);
    machine::Registers set;
    set.ax = 0x2524;
    set.ds = 0x1234;
    set.dx = 0x0010;
    m.interrupt(0x21, set);
    const machine::Registers now = testing_support::callInterrupt(m, 0x21, 0x3524);
    EXPECT_EQ(now.es, 0x1234);
    EXPECT_EQ(now.bx, 0x0010);

    machine::Registers r = testing_support::callInterrupt(m, 0x24, 0x0000);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(r.al(), 3);

    // Put back, the vector reaches the machine's own services again: DOS's prompt, which
    // takes the answer from the keyboard.
    set.ds = before.es;
    set.dx = before.bx;
    m.interrupt(0x21, set);
    tm.script().key(0, 'r');
    r = testing_support::callInterrupt(m, 0x24, 0x0000);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(r.al(), 1);
    const machine::Registers key = testing_support::callInterrupt(m, 0x21, 0x3000);
    EXPECT_EQ(key.ax, 0x0005);  // DOS itself still answers
}
