#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "machine/core/machine.h"
#include "runtime/console.h"
#include "runtime/program.h"
#include "runtime/system.h"
#include "tests/runtime/screen_text.h"
#include "tests/support/test_machine.h"

using rt::Registers;
using testing_support::rowText;
using testing_support::TestMachine;

namespace {

void biosSetCursor(uint8_t column, uint8_t row) {
    Registers r;
    r.setAh(0x02);
    r.setDl(column);
    r.setDh(row);
    rt::intr(0x10, r);
}

void biosSetMode(uint8_t mode) {
    Registers r;
    r.ax = mode;
    rt::intr(0x10, r);
}

uint8_t biosMode() {
    Registers r;
    r.setAh(0x0F);
    rt::intr(0x10, r);
    return r.al() & 0x7F;
}

// The BIOS cursor of page 0, 1-based.
std::pair<int, int> biosCursor(TestMachine& tm) {
    return {tm->peek8(machine::bda::cursorPositions) + 1,
            tm->peek8(machine::bda::cursorPositions + 1) + 1};
}

class Console : public ::testing::Test {
  protected:
    // Runs a program after the run-time's start-up.
    void run(const std::function<void()>& program) {
        ASSERT_EQ(tm_.run([&] {
            rt::runtimeStart();
            program();
        }),
                  0);
    }

    std::string cells(int x1, int x2, int y) {
        std::string s;
        for (int x = x1; x <= x2; ++x)
            s += static_cast<char>(tm_.charAt(x, y));
        return s;
    }

    TestMachine tm_;
};

TEST_F(Console, WritesGoIntoVideoMemoryAtTheCursorAndMoveIt) {
    run([] {
        rt::setTextAttr(0x1E);
        rt::gotoXY(3, 2);
        rt::write("Hello");
        rt::write('!');
        EXPECT_EQ(rt::whereX(), 9);
        EXPECT_EQ(rt::whereY(), 2);
    });
    EXPECT_EQ(rowText(tm_, 2), "  Hello!");
    EXPECT_EQ(tm_.attrAt(3, 2), 0x1E);
    EXPECT_EQ(tm_.attrAt(8, 2), 0x1E);
    EXPECT_EQ(biosCursor(tm_), std::make_pair(9, 2));
}

TEST_F(Console, ControlCharactersActAsOnATerminal) {
    struct Case {
        const char* what;
        std::string text;
        std::string row1, row2;
        std::pair<int, int> cursor;
    };
    const Case cases[] = {
        {"CR goes back to the window's left", "abc\rX", "Xbc", "", {2, 1}},
        {"LF goes down in the same column", "ab\ncd", "ab", "  cd", {5, 2}},
        {"BS goes back without erasing", "abc\b\bX", "aXc", "", {3, 1}},
        {"BS stops at the window's left", "\b\bab", "ab", "", {3, 1}},
        {"BEL writes nothing", "a\ab", "ab", "", {3, 1}},
        {"other control codes are characters", "a\x01\x1a", "a\x01\x1a", "", {4, 1}},
    };
    for (const Case& c : cases) {
        run([&] {
            rt::clrScr();
            rt::write(c.text);
        });
        EXPECT_EQ(rowText(tm_, 1), c.row1) << c.what;
        EXPECT_EQ(rowText(tm_, 2), c.row2) << c.what;
        EXPECT_EQ(biosCursor(tm_), c.cursor) << c.what;
    }
}

TEST_F(Console, TextWrapsAndScrollsInsideTheWindow) {
    run([] {
        for (int y = 1; y <= 25; ++y) {
            rt::gotoXY(1, static_cast<uint8_t>(y));
            rt::write(std::string(80, '.'));
        }
        rt::setTextAttr(0x2F);
        rt::window(10, 5, 19, 7);
        rt::write("0123456789ABCDEFGHIJKLMNOPQRSTUVWXY");
        EXPECT_EQ(rt::whereX(), 6);
        EXPECT_EQ(rt::whereY(), 3);
    });
    EXPECT_EQ(cells(9, 20, 4), "............");
    EXPECT_EQ(cells(9, 20, 5), ".ABCDEFGHIJ.");
    EXPECT_EQ(cells(9, 20, 6), ".KLMNOPQRST.");
    EXPECT_EQ(cells(9, 20, 7), ".UVWXY     .");
    EXPECT_EQ(cells(9, 20, 8), "............");
    EXPECT_EQ(tm_.attrAt(19, 7), 0x2F);  // the new line is blank in the text attribute
    EXPECT_EQ(biosCursor(tm_), std::make_pair(15, 7));
}

TEST_F(Console, ALineEndOnTheLastRowScrollsTheWholeScreen) {
    run([] {
        rt::gotoXY(1, 1);
        rt::write("top");
        rt::gotoXY(1, 25);
        rt::writeLn("bottom");
        EXPECT_EQ(rt::whereX(), 1);
        EXPECT_EQ(rt::whereY(), 25);
    });
    EXPECT_EQ(rowText(tm_, 1), "");
    EXPECT_EQ(rowText(tm_, 24), "bottom");
    EXPECT_EQ(rowText(tm_, 25), "");
}

TEST_F(Console, AWindowThatIsEmptyOrLeavesTheScreenIsIgnored) {
    struct Case {
        uint8_t x1, y1, x2, y2;
        bool valid;
    };
    const Case cases[] = {
        {1, 1, 80, 25, true},  {5, 3, 5, 3, true},    {20, 10, 60, 20, true},
        {6, 3, 5, 3, false},   {5, 4, 5, 3, false},   {0, 1, 10, 10, false},
        {1, 0, 10, 10, false}, {1, 1, 81, 25, false}, {1, 1, 80, 26, false},
    };
    for (const Case& c : cases) {
        std::pair<int, int> cursor;
        run([&] {
            rt::window(2, 2, 30, 10);
            rt::gotoXY(4, 5);
            rt::window(c.x1, c.y1, c.x2, c.y2);
            rt::gotoXY(1, 1);  // the new window's corner, or the old one's
            cursor = biosCursor(tm_);
        });
        const auto where = testing::Message()
                           << int(c.x1) << "," << int(c.y1) << "," << int(c.x2) << "," << int(c.y2);
        if (c.valid) {
            EXPECT_EQ(cursor, std::make_pair(int(c.x1), int(c.y1))) << where;
        } else {
            EXPECT_EQ(cursor, std::make_pair(2, 2)) << where;
        }
    }
}

TEST_F(Console, AValidWindowPutsTheCursorOnItsCorner) {
    std::pair<int, int> cursor;
    run([&] {
        rt::gotoXY(40, 20);
        rt::window(7, 8, 30, 12);
        cursor = biosCursor(tm_);
    });
    EXPECT_EQ(cursor, std::make_pair(7, 8));
}

TEST_F(Console, GotoXYIsRelativeToTheWindowAndIgnoredOutsideIt) {
    run([] {
        rt::window(11, 6, 20, 10);
        rt::gotoXY(3, 2);
        EXPECT_EQ(rt::whereX(), 3);
        EXPECT_EQ(rt::whereY(), 2);
        for (auto [x, y] : {std::pair{11, 1}, std::pair{1, 6}, std::pair{0, 1}, std::pair{1, 0}}) {
            rt::gotoXY(static_cast<uint8_t>(x), static_cast<uint8_t>(y));
            EXPECT_EQ(rt::whereX(), 3);
            EXPECT_EQ(rt::whereY(), 2);
        }
        rt::gotoXY(10, 5);
        rt::write("z");  // the last cell: the window scrolls at once, as after a full line
    });
    EXPECT_EQ(tm_.charAt(20, 9), 'z');
    EXPECT_EQ(biosCursor(tm_), std::make_pair(11, 10));
}

TEST_F(Console, ClrScrFillsOnlyTheWindowAndHomesTheCursor) {
    run([] {
        rt::setTextAttr(0x4E);
        rt::window(3, 3, 5, 4);
        rt::clrScr();
        EXPECT_EQ(rt::whereX(), 1);
        EXPECT_EQ(rt::whereY(), 1);
    });
    EXPECT_EQ(tm_.attrAt(3, 3), 0x4E);
    EXPECT_EQ(tm_.attrAt(5, 4), 0x4E);
    EXPECT_EQ(tm_.attrAt(6, 4), 0x07);
    EXPECT_EQ(tm_.attrAt(3, 5), 0x07);
    EXPECT_EQ(biosCursor(tm_), std::make_pair(3, 3));
}

TEST_F(Console, ACursorMovedOutsideTheWindowIsTakenBackIntoIt) {
    run([] {
        rt::window(5, 5, 10, 8);
        biosSetCursor(1, 5);  // left of the window, as a BIOS teletype elsewhere would leave it
        rt::write("ab");
        biosSetCursor(7, 20);  // below it
        rt::write("cd");
    });
    EXPECT_EQ(cells(4, 11, 6), " ab     ");
    EXPECT_EQ(cells(4, 11, 8), "    cd  ");
}

TEST_F(Console, TextColourAndBackgroundKeepTheirOwnBits) {
    struct Case {
        uint8_t before;
        bool background;
        uint8_t colour, after;
    };
    const Case cases[] = {
        {0x17, false, 0x0E, 0x1E}, {0x17, false, 0x8C, 0x9C}, {0x9F, false, 0x07, 0x17},
        {0x17, false, 0x1F, 0x1F},  // bits 4-6 of a colour are not a background
        {0x17, true, 0x04, 0x47},  {0x9F, true, 0x00, 0x8F},  {0x07, true, 0x0C, 0x47},
    };
    for (const Case& c : cases) {
        run([&] {
            rt::setTextAttr(c.before);
            if (c.background) {
                rt::textBackground(c.colour);
            } else {
                rt::textColor(c.colour);
            }
            EXPECT_EQ(rt::textAttr(), c.after)
                << int(c.before) << (c.background ? " background " : " colour ") << int(c.colour);
        });
    }
}

TEST_F(Console, TheStartAttributeIsTheCellUnderTheCursorWithoutBlink) {
    biosSetCursor(9, 4);
    *tm_->at(0xB800, (4 * 80 + 9) * 2 + 1) = 0x9E;
    run([] { EXPECT_EQ(rt::textAttr(), 0x1E); });
}

TEST_F(Console, StartUpLeavesTextModesAndSwitchesOthersToMode3) {
    struct Case {
        uint8_t mode, after;
    };
    for (const Case c : {Case{0x13, 3}, Case{0x12, 3}, Case{0x04, 3}, Case{0x01, 1}, Case{0x02, 2},
                         Case{0x03, 3}}) {
        TestMachine tm;
        tm.run([&] {
            biosSetMode(c.mode);
            rt::runtimeStart();
            EXPECT_EQ(biosMode(), c.after) << int(c.mode);
        });
    }
}

TEST(ConsoleMono, WritesGoToTheMonochromePage) {
    auto config = testing_support::virtualConfig();
    config.adapter = machine::Adapter::Mda;
    config.startMode = 7;
    TestMachine tm(config);
    tm.run([] {
        rt::runtimeStart();
        EXPECT_EQ(biosMode(), 7);
        rt::write("mono");
    });
    EXPECT_EQ(tm.charAt(1, 1, 0xB000), 'm');
    EXPECT_EQ(tm.charAt(4, 1, 0xB000), 'o');
}

TEST_F(Console, ReadKeyGivesExtendedKeysInTwoParts) {
    tm_.script().key(10, 'a', 0x1E).extendedKey(10, 0x41).key(10, 0xE0, 0x48).key(10, 0xE0, 0);
    run([] {
        EXPECT_EQ(rt::readKey(), 'a');
        EXPECT_EQ(rt::readKey(), 0);
        EXPECT_TRUE(rt::keyPressed());  // the scan code is still to come
        EXPECT_EQ(rt::readKey(), 0x41);
        EXPECT_EQ(rt::readKey(), 0);  // E0h from the cursor block counts as extended
        EXPECT_EQ(rt::readKey(), 0x48);
        EXPECT_EQ(static_cast<uint8_t>(rt::readKey()), 0xE0);  // the character alpha
    });
}

TEST_F(Console, KeyPressedPollsAndDelayPassesTime) {
    tm_.script().keyAt(50, 'k');
    run([] {
        const uint64_t start = machine::Machine::current().clock().elapsedUs();
        rt::delay(20);
        EXPECT_EQ(machine::Machine::current().clock().elapsedUs() - start, 20'000u);
        EXPECT_FALSE(rt::keyPressed());
        int polls = 0;
        while (!rt::keyPressed())
            ++polls;
        EXPECT_GT(polls, 0);
        EXPECT_EQ(rt::readKey(), 'k');
    });
}

// A console that a program used without the run-time's start-up starts itself afresh on the
// next machine, also on one built where the last one stood.
TEST(ConsoleRestart, ANewMachineGetsAFreshConsole) {
    std::optional<machine::Machine> pc;
    machine::HeadlessHost host;
    pc.emplace(testing_support::virtualConfig(), host);
    pc->run([] { rt::window(1, 1, 10, 5); });
    pc.reset();
    pc.emplace(testing_support::virtualConfig(), host);
    pc->run([] {
        rt::gotoXY(20, 10);  // outside the old window, inside the new screen
        EXPECT_EQ(rt::whereX(), 20);
        EXPECT_EQ(rt::whereY(), 10);
    });
}

}  // namespace
