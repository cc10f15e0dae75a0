#include "app/printable_name.h"

#include <gtest/gtest.h>

namespace {

// What reaches the terminal of a name in a message: a name could carry an escape sequence
// (colours, a window title, a cursor move), a C1 control or bytes that are not UTF-8.
TEST(PrintableName, EscapesControlsAndStrayBytesAndKeepsTheRest) {
    const struct {
        std::string_view name;
        const char* shown;
    } cases[] = {
        {"plain.doc", "plain.doc"},
        {"caf\xC3\xA9 \xE2\x96\x88 \xF0\x9F\x98\x80.txt",
         "caf\xC3\xA9 \xE2\x96\x88 \xF0\x9F\x98\x80.txt"},
        {"\x1B]0;owned\x07x", "\\x1b]0;owned\\x07x"},
        {"a\nb\rc\td", "a\\x0ab\\x0dc\\x09d"},
        {"del\x7F", "del\\x7f"},
        {"csi\xC2\x9B"
         "31m",
         "csi\\xc2\\x9b31m"},  // U+009B, the one-character CSI
        {"nbsp\xC2\xA0", "nbsp\xC2\xA0"},
        {"raw\x9B"
         "31m",
         "raw\\x9b31m"},  // the 8-bit CSI alone
        {"cut\xE2\x96", "cut\\xe2\\x96"},
        {"overlong\xC0\xAF", "overlong\\xc0\\xaf"},
        {"surrogate\xED\xA0\x80", "surrogate\\xed\\xa0\\x80"},
        {std::string_view("nul\0end", 7), "nul\\x00end"},
        {"back\\slash", "back\\slash"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app::printable(c.name), c.shown) << c.shown;
}

}  // namespace
