#include "tui/input/case_converter.h"

#include <gtest/gtest.h>

#include "runtime/program.h"
#include "tests/support/test_machine.h"

namespace {

TEST(CaseConverter, DefaultsConvertOnlyAsciiLetters) {
    testing_support::TestMachine tm;
    tm.run([] {
        rt::runtimeStart();
        tui::startCaseConverter();
        const tui::CaseConverter& c = *tui::caseConverter;
        EXPECT_EQ(c.toUpper('z'), 'Z');
        EXPECT_EQ(c.toUpper('a'), 'A');
        EXPECT_EQ(c.toUpper('{'), '{');
        EXPECT_EQ(c.toUpper('`'), '`');
        EXPECT_EQ(c.toUpper('\x84'), '\x84');
        EXPECT_EQ(c.toLower('@'), '@');  // just below 'A'
        EXPECT_EQ(c.toLower('['), '[');  // just above 'Z'
        EXPECT_EQ(c.toLower('A'), 'a');
        EXPECT_EQ(c.toLower('Z'), 'z');
        EXPECT_EQ(c.toLower('\x8E'), '\x8E');
        EXPECT_FALSE(c.isLowerLetter('A'));
        EXPECT_FALSE(c.isLowerLetter(142));
        EXPECT_FALSE(c.isLowerLetter(256));
        EXPECT_FALSE(c.isLowerLetter(0xFFFF));
        EXPECT_FALSE(c.isLowerLetter('`'));
        EXPECT_FALSE(c.isLowerLetter('{'));
        EXPECT_TRUE(c.isLowerLetter('q'));
        EXPECT_TRUE(c.isLowerLetter('a'));
        EXPECT_TRUE(c.isLowerLetter('z'));
    });
}

}  // namespace
