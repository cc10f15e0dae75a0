#include "machine/core/front_panel.h"

#include <gtest/gtest.h>

#include "tests/support/test_machine.h"

namespace {

using machine::KeyStroke;
using machine::MouseKind;
using machine::UserInput;
using machine::WaitKind;
using testing_support::TestMachine;

UserInput key(uint8_t ch) {
    return UserInput::keystroke(KeyStroke{ch, 0, 0});
}
UserInput buttons(uint8_t down) {
    return UserInput::pointer({4, 2, down});
}

// The buttons the driver holds as down (33h AX=0003h, BX).
uint16_t driverButtons(TestMachine& tm) {
    return testing_support::callInterrupt(tm.machine(), 0x33, 0x0003).bx;
}

// Typed keys go into the BIOS buffer one at a time, while it is empty and the program asks for
// input; in a delay they wait, in order.
TEST(FrontPanelInputRule, KeysGoOneAtATimeAndOnlyWhenTheProgramAsks) {
    TestMachine tm;
    machine::FrontPanel& panel = tm->panel();
    panel.offer(key('a'));
    panel.offer(key('b'));
    EXPECT_FALSE(panel.deliver(WaitKind::Delay));
    EXPECT_FALSE(panel.keyWaiting());
    EXPECT_TRUE(panel.holdsKey());
    for (const WaitKind wait : {WaitKind::Poll, WaitKind::Key}) {
        tm->keyboard().clear();
        EXPECT_TRUE(panel.deliver(wait));
        ASSERT_EQ(tm->keyboard().size(), 1u);
        EXPECT_EQ(tm->keyboard().front().ch, wait == WaitKind::Poll ? 'a' : 'b');
        EXPECT_FALSE(panel.deliver(wait)) << "the buffer holds a key: the next waits";
    }
    EXPECT_FALSE(panel.holdsInput());
}

// While the program uses the mouse (its driver shows the pointer), a delay reads input, so that
// a release reaches the driver while the program waits to count it; a mouse report overtakes
// a key that waits.
TEST(FrontPanelInputRule, MouseReportsGoAtOnceAndDelaysReadThemWhileTheMouseIsInUse) {
    TestMachine tm(testing_support::withMouse(MouseKind::ThreeButtons));
    machine::FrontPanel& panel = tm->panel();
    EXPECT_TRUE(panel.readsInput(WaitKind::Poll));
    EXPECT_TRUE(panel.readsInput(WaitKind::Key));
    EXPECT_FALSE(panel.readsInput(WaitKind::Delay)) << "the pointer is hidden";
    testing_support::callInterrupt(tm.machine(), 0x33, 0x0001);
    EXPECT_TRUE(panel.mouseInUse());
    EXPECT_TRUE(panel.readsInput(WaitKind::Delay));

    panel.offer(key('x'));
    panel.offer(buttons(1));
    EXPECT_TRUE(panel.deliver(WaitKind::Delay));
    EXPECT_EQ(driverButtons(tm), 1u);
    EXPECT_TRUE(tm->keyboard().empty());
    EXPECT_TRUE(panel.holdsKey());
    panel.offer(buttons(0));
    EXPECT_TRUE(panel.deliver(WaitKind::Poll));
    EXPECT_EQ(driverButtons(tm), 0u);
    ASSERT_EQ(tm->keyboard().size(), 1u);
    EXPECT_EQ(tm->keyboard().front().ch, 'x');
}

// The headless host reads its script through the same rule: keys typed ahead stay in the
// script (as in a terminal's queue) until the program asks.
TEST(FrontPanelInputRule, TheHeadlessHostLeavesKeysTheProgramDidNotAskFor) {
    TestMachine tm;
    tm.script().keyAt(1, 'a').keyAt(1, 'b').keyAt(1, 'c');
    tm->delay(10'000);
    EXPECT_TRUE(tm->keyboard().empty());
    tm->idle();
    ASSERT_EQ(tm->keyboard().size(), 1u);
    EXPECT_EQ(tm->keyboard().front().ch, 'a');
    EXPECT_FALSE(tm.script().empty()) << "b and c are not read while the buffer is not empty";
}

}  // namespace
