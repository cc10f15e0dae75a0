#include "tools/crunch_encoder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "tools/art_file.h"

namespace {

using art::Cell;
using Bytes = std::vector<uint8_t>;

art::Picture oneRow(std::vector<Cell> cells, int firstRow = 1) {
    art::Picture p;
    p.firstRow = firstRow;
    p.rows.push_back(std::move(cells));
    return p;
}

std::vector<Cell> text(const std::string& s, uint8_t attribute) {
    std::vector<Cell> cells;
    for (char c : s)
        cells.push_back({static_cast<uint8_t>(c), attribute});
    return cells;
}

std::vector<Cell> operator+(std::vector<Cell> a, const std::vector<Cell>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct EncodeCase {
    const char* name;
    art::Picture picture;
    Bytes stream;
};

const EncodeCase encodeCases[] = {
    {"ColourOnlyWhereItChanges", oneRow(text("AB", 7) + text("C", 12)), {7, 'A', 'B', 12, 'C', 24}},
    {"RunOfFourCharacters", oneRow(text("AAAA", 7)), {7, 26, 3, 'A', 24}},
    {"ThreeCharactersStayPlain", oneRow(text("AAA", 7)), {7, 'A', 'A', 'A', 24}},
    {"RunOfThreeSpaces", oneRow(text("A   B", 7)), {7, 'A', 25, 2, 'B', 24}},
    {"TwoSpacesStayPlain", oneRow(text("A  B", 7)), {7, 'A', ' ', ' ', 'B', 24}},
    {"SpacesKeepTheForeground",
     oneRow(text("A", 7) + text(" ", 15) + text("B", 7)),
     {7, 'A', ' ', 'B', 24}},
    {"TrailingBlackSpacesAreLeftOut", oneRow(text("A   ", 0x0E)), {14, 'A', 24}},
    {"TrailingColouredSpacesAreWritten", oneRow(text("A   ", 0x17)), {7, 17, 'A', 25, 2, 24}},
    {"TrailingBlinkingSpacesAreWritten",
     oneRow(text("A", 7) + text(" ", 0x87)),
     {7, 'A', 27, ' ', 24}},
    {"ControlCharactersGoInRuns", oneRow({{3, 7}, {3, 7}, {'x', 7}}), {7, 26, 1, 3, 'x', 24}},
    {"BlinkIsToggled", oneRow(text("A", 0x87) + text("B", 0x07)), {7, 27, 'A', 27, 'B', 24}},
    {"RowCodesDownToTheFirstRow", oneRow(text("A", 1), 3), {24, 24, 1, 'A', 24}},
    {"BackgroundCodes", oneRow(text("A", 0x4F) + text("B", 0x0F)), {15, 20, 'A', 16, 'B', 24}},
    {"BlankRowIsOnlyARowCode", oneRow(text("    ", 7)), {24}},
};

class EncodeTable : public testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeTable, GivesTheShortestPlainStream) {
    EXPECT_EQ(art::crunchPicture(GetParam().picture), GetParam().stream);
}

INSTANTIATE_TEST_SUITE_P(Codes, EncodeTable, testing::ValuesIn(encodeCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Padding, FillsWithRowCodesToTheExactSize) {
    Bytes stream = {7, 'A', 24};
    art::padWithRowCodes(stream, 8);
    EXPECT_EQ(stream, (Bytes{7, 'A', 24, 24, 24, 24, 24, 24}));
    art::padWithRowCodes(stream, 8);
    EXPECT_EQ(stream.size(), 8u);
}

TEST(Padding, TooLongAStreamIsRefusedWithTheExcess) {
    Bytes stream(10, 'x');
    try {
        art::padWithRowCodes(stream, 7);
        FAIL() << "accepted";
    } catch (const art::TooLarge& e) {
        EXPECT_EQ(e.size(), 10u);
        EXPECT_NE(std::string(e.what()).find("3 more than the 7"), std::string::npos) << e.what();
    }
}

void expectRoundTrip(const art::Picture& picture) {
    const Cell blank{' ', 0x07};
    const Bytes stream = art::crunchPicture(picture);
    const auto shown = art::renderPicture(picture, blank);
    const auto decoded = art::decodeStream(stream, blank);
    const auto difference = art::firstDifference(shown, decoded);
    ASSERT_FALSE(difference.has_value()) << "cell " << *difference;
    // Only spaces may differ, and only in what does not show.
    for (size_t i = 0; i < shown.size(); ++i) {
        if (shown[i].character != ' ') {
            ASSERT_EQ(shown[i], decoded[i]) << i;
        }
    }
}

TEST(RoundTrip, RandomPicturesDecodeToWhatTheyShow) {
    std::mt19937 random(1527);
    for (int round = 0; round < 40; ++round) {
        art::Picture p;
        p.firstRow = 1 + static_cast<int>(random() % 5);
        const int rows = 1 + static_cast<int>(random() % (26 - p.firstRow));
        for (int r = 0; r < rows; ++r) {
            std::vector<Cell> row(random() % 81);
            Cell current{' ', 0};
            for (Cell& c : row) {
                // Mostly repeats, so that runs of every length turn up.
                if (random() % 4 == 0) {
                    const uint8_t choices[] = {' ', ' ', 'a', 219, 176, 0, 7, 26, 24, 255};
                    current.character = choices[random() % std::size(choices)];
                }
                if (random() % 6 == 0)
                    current.attribute = static_cast<uint8_t>(random());
                c = current;
            }
            p.rows.push_back(row);
        }
        expectRoundTrip(p);
    }
}

TEST(RoundTrip, ClosingScreenArt) {
    std::string source = __FILE__;
    source.resize(source.rfind("tests/tools/"));
    std::ifstream in(source + "viewer/closing_screen.art", std::ios::binary);
    ASSERT_TRUE(in) << source;
    std::ostringstream textOf;
    textOf << in.rdbuf();
    expectRoundTrip(art::parseArt(textOf.str()));
}

}  // namespace
