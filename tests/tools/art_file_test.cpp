#include "tools/art_file.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using art::Cell;

TEST(ArtFile, ReadsPictureAndColourMap) {
    const art::Picture p = art::parseArt(
        "# a comment\n"
        "legend g 7 0   # the first entry starts every colour line\n"
        "legend R 12 1 blink\n"
        "first-row 3\n"
        "@picture\n"
        "A█B\n"
        "\n"
        "☺\n"
        "@end\n"
        "@colours\n"
        " R\n"
        "  R\n"
        "\n"
        "@end\n");
    EXPECT_EQ(p.firstRow, 3);
    ASSERT_EQ(p.rows.size(), 3u);
    EXPECT_EQ(p.rows[0], (std::vector<Cell>{{'A', 0x07}, {219, 0x9C}, {'B', 0x9C}}));
    // A colour line longer than its picture line draws spaces.
    EXPECT_EQ(p.rows[1], (std::vector<Cell>{{' ', 0x07}, {' ', 0x07}, {' ', 0x9C}}));
    EXPECT_EQ(p.rows[2], (std::vector<Cell>{{1, 0x07}}));
}

TEST(ArtFile, TakesPictureLinesLiterallyAndWindowsLineEnds) {
    const art::Picture p =
        art::parseArt("legend x 7 0\r\n@picture\r\n# @end\r\n@end\r\n@colours\r\n\r\n@end\r\n");
    ASSERT_EQ(p.rows.size(), 1u);
    EXPECT_EQ(p.rows[0].size(), 6u);
    EXPECT_EQ(p.rows[0][0], (Cell{'#', 0x07}));
}

struct BadArt {
    const char* name;
    std::string text;
    int line;
    const char* says;
};

const std::string legend = "legend g 7 0\n";

const BadArt badArt[] = {
    {"UnknownKey", legend + "@picture\nab\n@end\n@colours\ngq\n@end\n", 6,
     "no legend entry for 'q'"},
    {"RowTooWide", legend + "@picture\n" + std::string(81, 'x') + "\n@end\n@colours\n\n@end\n", 3,
     "at most 80"},
    {"ColourRowTooWide",
     legend + "@picture\nx\n@end\n@colours\n" + std::string(81, 'g') + "\n@end\n", 6, "at most 80"},
    {"LineCountsDiffer", legend + "@picture\na\nb\n@end\n@colours\ng\n@end\n", 7, "2"},
    {"UnclosedBlock", legend + "@picture\na\n", 3, "@end"},
    {"NoColours", legend + "@picture\na\n@end\n", 4, "@colours"},
    {"NoLegend", "@picture\na\n@end\n@colours\n\n@end\n", 6, "legend"},
    {"BadForeground", "legend g 16 0\n", 1, "foreground"},
    {"BadBackground", "legend g 7 8\n", 1, "background"},
    {"DuplicateKey", legend + legend, 2, "twice"},
    {"KeyTooLong", "legend gg 7 0\n", 1, "legend KEY"},
    {"NotCp437", legend + "@picture\na€\n@end\n@colours\n\n@end\n", 3, "column 2"},
    {"Tab", legend + "@picture\na\tb\n@end\n@colours\n\n@end\n", 3, "U+0009"},
    {"PastRow25", legend + "first-row 25\n@picture\na\nb\n@end\n@colours\n\n\n@end\n", 10,
     "row 25"},
    {"UnknownLine", legend + "colour g 7 0\n", 2, "expected"},
};

class BadArtFiles : public testing::TestWithParam<BadArt> {};

TEST_P(BadArtFiles, AreRefusedWithTheirLine) {
    const BadArt& c = GetParam();
    try {
        art::parseArt(c.text);
        FAIL() << "accepted";
    } catch (const art::ArtError& e) {
        EXPECT_EQ(e.line(), c.line) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BadArtFiles, testing::ValuesIn(badArt),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
