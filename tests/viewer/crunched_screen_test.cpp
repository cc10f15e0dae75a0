#include "viewer/crunched_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "tests/support/test_machine.h"

namespace {

// Decodes into plain conventional memory, filled with a marker first, so that the tests see
// every cell the decoder writes and every cell it leaves alone.
constexpr uint16_t target = 0x3000;
constexpr uint8_t marker = 0xEE;
constexpr uint32_t markedBytes = 40 * 160;

struct Expected {
    int x, y;
    uint8_t character, attribute;
};

struct DecodeCase {
    const char* name;
    std::vector<uint8_t> stream;
    std::vector<Expected> cells;  // every cell the stream writes
    uint16_t length = 0xFFFF;     // 0xFFFF: the whole stream
};

class Decoded {
  public:
    explicit Decoded(const std::vector<uint8_t>& stream, uint16_t length = 0xFFFF) {
        std::fill_n(tm_->at(target, 0), markedBytes, marker);
        if (length == 0xFFFF)
            length = static_cast<uint16_t>(stream.size());
        tm_.run([&] { viewer::decodeCrunchedScreen(stream.data(), target, 0, length); });
    }
    uint8_t charAt(int x, int y) { return tm_.charAt(x, y, target); }
    uint8_t attrAt(int x, int y) { return tm_.attrAt(x, y, target); }
    bool untouched(int x, int y) { return charAt(x, y) == marker && attrAt(x, y) == marker; }
    int writtenCells() {
        int n = 0;
        for (uint32_t i = 0; i < markedBytes; i += 2) {
            if (*tm_->at(target, static_cast<uint16_t>(i)) != marker)
                ++n;
        }
        return n;
    }

  private:
    testing_support::TestMachine tm_;
};

std::vector<uint8_t> rowCodes(int n, const std::vector<uint8_t>& tail) {
    std::vector<uint8_t> s;
    s.reserve(static_cast<size_t>(n) + tail.size());
    s.assign(static_cast<size_t>(n), 24);
    for (uint8_t b : tail)
        s.push_back(b);
    return s;
}

const DecodeCase decodeCases[] = {
    {"OnlyARowCodeWritesNothing", {24}, {}},
    {"RowCodeGoesToColumnOneOfTheNextRow", {24, 'A'}, {{1, 2, 'A', 0x00}}},
    {"CharactersBeforeAnyColourAreBlackOnBlack", {'A', 'B'}, {{1, 1, 'A', 0}, {2, 1, 'B', 0}}},
    {"ForegroundCodesReplaceOnlyTheForeground",
     {0x0E, 'A', 0x03, 'B'},
     {{1, 1, 'A', 0x0E}, {2, 1, 'B', 0x03}}},
    {"BackgroundCodesKeepForegroundAndBit7",
     {27, 0x0C, 0x15, 'A', 0x10, 'B', 0x17, 'C'},
     {{1, 1, 'A', 0xDC}, {2, 1, 'B', 0x8C}, {3, 1, 'C', 0xFC}}},
    {"Code27TogglesBit7", {0x07, 27, 'A', 27, 'B'}, {{1, 1, 'A', 0x87}, {2, 1, 'B', 0x07}}},
    {"Codes28To31DoNothing", {0x0A, 28, 29, 30, 31, 'A'}, {{1, 1, 'A', 0x0A}}},
    {"Code26StoresAControlCharacterUnchanged",
     {0x07, 26, 2, 7},
     {{1, 1, 7, 0x07}, {2, 1, 7, 0x07}, {3, 1, 7, 0x07}}},
    {"Code26WithNZeroWritesOneCell", {0x02, 26, 0, 0}, {{1, 1, 0, 0x02}}},
    {"RowCodeMovesFromTheRowStartNotTheOutput",
     {'A', 'B', 'C', 24, 'D'},
     {{1, 1, 'A', 0}, {2, 1, 'B', 0}, {3, 1, 'C', 0}, {1, 2, 'D', 0}}},
    {"RowCodesBeyondRow25OnlyMove", rowCodes(30, {0x0F, 'Q'}), {{1, 31, 'Q', 0x0F}}},
    {"LengthZeroWritesNothing", {0x0F, 'A'}, {}, 0},
    {"OnlyLengthBytesAreRead", {0x0F, 'A', 'B'}, {{1, 1, 'A', 0x0F}}, 2},
    {"StreamEndingInsideASpaceRunStopsBeforeIt", {0x0F, 'A', 25}, {{1, 1, 'A', 0x0F}}},
    {"StreamEndingInsideACharacterRunStopsBeforeIt", {0x0F, 'A', 26, 5}, {{1, 1, 'A', 0x0F}}},
};

class DecodeTable : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTable, WritesExactlyTheExpectedCells) {
    const DecodeCase& c = GetParam();
    Decoded d(c.stream, c.length);
    for (const Expected& e : c.cells) {
        EXPECT_EQ(d.charAt(e.x, e.y), e.character) << "cell " << e.x << "," << e.y;
        EXPECT_EQ(d.attrAt(e.x, e.y), e.attribute) << "cell " << e.x << "," << e.y;
    }
    EXPECT_EQ(d.writtenCells(), static_cast<int>(c.cells.size()));
}

INSTANTIATE_TEST_SUITE_P(Codes, DecodeTable, testing::ValuesIn(decodeCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(CrunchedScreen, SpaceRunOf256CoversMoreThanThreeRows) {
    Decoded d({0x0F, 0x11, 25, 255, 'Z'});
    for (int i = 0; i < 256; ++i) {
        const int x = i % 80 + 1, y = i / 80 + 1;
        ASSERT_EQ(d.charAt(x, y), ' ') << i;
        ASSERT_EQ(d.attrAt(x, y), 0x1F) << i;
    }
    EXPECT_EQ(d.charAt(17, 4), 'Z');
    EXPECT_EQ(d.writtenCells(), 257);
}

TEST(CrunchedScreen, LongRowRunsOnUntilTheNextRowCode) {
    // 85 cells run into row 2; the row code then starts row 2 again at column 1.
    Decoded d({0x07, 26, 84, 'x', 24, 'y'});
    EXPECT_EQ(d.charAt(80, 1), 'x');
    EXPECT_EQ(d.charAt(1, 2), 'y');
    EXPECT_EQ(d.charAt(5, 2), 'x');
    EXPECT_TRUE(d.untouched(6, 2));
}

TEST(CrunchedScreen, NeverWritesPastTheEndOfTheAddressSpace) {
    testing_support::TestMachine tm;
    // 16 bytes, 8 cells, before the end of the first megabyte.
    const std::vector<uint8_t> stream = {0x07, 26, 255, 'x'};
    tm.run([&] { viewer::decodeCrunchedScreen(stream.data(), 0xF000, 0xFFF0, 4); });
    EXPECT_EQ(tm->peek8(0xFFFF0), 'x');
    EXPECT_EQ(tm->peek8(0xFFFFF), 0x07);
    for (uint32_t a = 0x100000; a < 0x100000 + 512; ++a)
        ASSERT_EQ(tm->peek8(a), 0) << a;
}

// What the program stores where the PC has no memory is lost, and nothing else changes: the
// closing screen on a monochrome adapter, which has no memory at B800h.
TEST(CrunchedScreen, WhereThereIsNoMemoryTheStoresAreLost) {
    machine::MachineConfig mda = testing_support::virtualConfig();
    mda.adapter = machine::Adapter::Mda;
    mda.startMode = 7;
    testing_support::TestMachine tm(mda);
    const std::vector<uint8_t> stream = {0x07, 'A', 24, 'B'};
    const std::vector<uint8_t> before(tm->memory(), tm->memory() + machine::Machine::memorySize);
    tm.run([&] { viewer::decodeCrunchedScreen(stream.data(), 0xB800, 0, 4); });
    EXPECT_EQ(tm->peek8(0xB8000), 0xFF);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), tm->memory()));
}

}  // namespace
