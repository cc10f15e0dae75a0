#include "tui/text/string_utils.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/program.h"
#include "tests/support/test_machine.h"
#include "tui/input/case_converter.h"

namespace {

using rt::ShortString;
using tui::cutMarker;

// The utilities run inside a program, where the run-time heap holds caseConverter.
class StringUtils : public ::testing::Test {
  protected:
    template <class F>
    void inProgram(F&& body) {
        testing_support::TestMachine tm;
        EXPECT_EQ(tm.run([&] {
            rt::runtimeStart();
            tui::startCaseConverter();
            body();
        }),
                  0);
    }
};

std::string str(const ShortString& s) {
    return std::string(s.view());
}
std::string marker() {
    return std::string(1, cutMarker);
}

TEST_F(StringUtils, FitTextPadsOrCutsToExactlyTheWidth) {
    inProgram([] {
        struct Case {
            char side;
            const char* text;
            uint8_t width;
            std::string expected;
        };
        const Case cases[] = {
            {'R', "abc", 5, "abc  "},
            {'L', "abcdefgh", 5, "abcd" + marker()},
            {'l', "abcdefgh", 5, "abcd" + marker()},
            {'R', "abcdefgh", 5, marker() + "efgh"},
            {'x', "abcdefgh", 5, marker() + "efgh"},
            {'L', "abcde", 5, "abcd" + marker()},  // exactly the width is cut too
            {'R', "abcde", 5, marker() + "bcde"},
            {'L', "abc", 1, marker()},
            {'R', "abc", 1, marker()},
            {'R', "abc", 0, ""},
            {'L', "", 3, "   "},
        };
        for (const Case& c : cases) {
            EXPECT_EQ(str(tui::fitText(c.side, c.text, c.width)), c.expected)
                << c.side << " '" << c.text << "' " << int(c.width);
        }
    });
}

TEST_F(StringUtils, FitTextForPrintingKeepsTheLastSeventyFiveCharacters) {
    inProgram([] {
        std::string line(100, 'a');
        for (int i = 0; i < 100; ++i)
            line[i] = static_cast<char>('0' + i % 10);
        const ShortString fitted = tui::fitText('R', ShortString(line), 76);
        EXPECT_EQ(str(fitted), marker() + line.substr(25));
        EXPECT_EQ(fitted.length(), 76);
    });
}

TEST_F(StringUtils, JustifyPlacesTheTextInItsField) {
    inProgram([] {
        EXPECT_EQ(str(tui::justifyLeft("abcdef", 4, '.')), "abcd");
        EXPECT_EQ(str(tui::justifyLeft("", 3, '.')), "...");
        EXPECT_EQ(str(tui::justifyLeft("ab", 4, '.')), "ab..");
        EXPECT_EQ(str(tui::justifyRight("7", 2, ' ')), " 7");
        EXPECT_EQ(str(tui::justifyRight("123", 2, ' ')), "12");
        EXPECT_EQ(str(tui::justifyRight("12", 2, ' ')), "12");
        EXPECT_EQ(str(tui::justifyCentre("ab", 7, '.')), "..ab...");
        EXPECT_EQ(str(tui::justifyCentre("ab", 6, '.')), "..ab..");
        EXPECT_EQ(str(tui::justifyCentre("March 5, 1996", 35, ' ')),
                  std::string(11, ' ') + "March 5, 1996" + std::string(11, ' '));
        EXPECT_EQ(str(tui::justifyCentre("", 0, '.')), "");
        EXPECT_EQ(str(tui::justifyLeft("abc", 0, '.')), "");
    });
}

TEST_F(StringUtils, JustifyCentreCutsALongTextToTheField) {
    inProgram([] { EXPECT_EQ(str(tui::justifyCentre("abcdefgh", 5, '.')), "abcde"); });
}

TEST_F(StringUtils, JustifyFillsAFullWidthField) {
    inProgram([] {
        const ShortString wide(255, 'x');
        EXPECT_EQ(tui::justifyLeft("a", 255, ' ').length(), 255);
        EXPECT_EQ(tui::justifyRight("a", 255, ' ')[254], 'a');
        EXPECT_EQ(tui::justifyCentre(wide, 255, ' '), wide);
    });
}

TEST_F(StringUtils, CaseFunctions) {
    inProgram([] {
        struct Case {
            const char* text;
            const char* proper;
        };
        const Case cases[] = {
            {"CREWMRPH", "Crewmrph"},
            {"DOC", "Doc"},
            {"hello  WORLD", "Hello  World"},
            {"3RD street", "3Rd Street"},
            {"x'YZ", "X'yz"},
            {"   ", "   "},
            {"", ""},
            {" lead", " Lead"},
        };
        for (const Case& c : cases)
            EXPECT_EQ(str(tui::properCase(c.text)), c.proper) << c.text;
        EXPECT_EQ(str(tui::lowerCase("MiXeD 42 @[`{")), "mixed 42 @[`{");
        // Characters above 127 pass the default conversions unchanged.
        const ShortString high("\x8E\x84\x99");
        EXPECT_EQ(tui::lowerCase(high), high);
        EXPECT_EQ(tui::properCase(high), high);
    });
}

TEST_F(StringUtils, CaseFunctionsFollowTheConverterOfTheMoment) {
    inProgram([] {
        // A converter that knows one more letter pair: 0x84 lower, 0x8E upper.
        tui::caseConverter->setLowerLetter(0x84, true);
        tui::caseConverter->setUpper(
            [](char ch) { return ch == '\x84' ? '\x8E' : tui::defaultUpper(ch); });
        tui::caseConverter->setLower(
            [](char ch) { return ch == '\x8E' ? '\x84' : tui::defaultLower(ch); });
        EXPECT_EQ(str(tui::properCase("\x8E"
                                      "BC \x8E")),
                  "\x8E"
                  "bc \x8E");
        EXPECT_EQ(str(tui::lowerCase("\x8E")), "\x84");
    });
}

TEST_F(StringUtils, IntToText) {
    inProgram([] {
        EXPECT_EQ(str(tui::intToText(0)), "0");
        EXPECT_EQ(str(tui::intToText(7)), "7");
        EXPECT_EQ(str(tui::intToText(1996)), "1996");
        EXPECT_EQ(str(tui::intToText(-42)), "-42");
        EXPECT_EQ(str(tui::intToText(INT32_MAX)), "2147483647");
        EXPECT_EQ(str(tui::intToText(INT32_MIN)), "-2147483648");
    });
}

TEST_F(StringUtils, FileNameParts) {
    inProgram([] {
        struct Case {
            const char* path;
            const char* base;
            const char* extension;
        };
        const Case cases[] = {
            {"C:\\DOCS\\CREWMRPH.DOC", "CREWMRPH", "DOC"},
            {"CREWMRPH.DOC", "CREWMRPH", "DOC"},
            {"README", "README", ""},
            {"README.", "README", "."},
            {"ARCHIVE.TAR.GZ", "ARCHIVE", "TAR"},
            {"VERYLONGNAME.TEXT", "VERYLONG", "TEX"},
            {"A:NAME.X", "NAME", "X"},
            {"C:\\DIR.EXT\\FILE", "FILE", ""},
            {"C:\\DIR\\", "", ""},
            {".PROFILE", "", "PRO"},
            {"", "", ""},
        };
        for (const Case& c : cases) {
            EXPECT_EQ(str(tui::extractBaseName(c.path)), c.base) << c.path;
            EXPECT_EQ(str(tui::extractExtension(c.path)), c.extension) << c.path;
        }
    });
}

}  // namespace
