#include "tools/picpack/run_length.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tools/picpack/picture_data.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes repeated(size_t count, uint8_t value) {
    return Bytes(count, value);
}

struct LineCase {
    const char* name;
    Bytes line;
    Bytes code;
};

const LineCase lineCases[] = {
    {"Empty", {}, {}},
    {"OneByteStandsForItself", {0x05}, {0x05}},
    {"TwoAlikeStandForThemselves", {0x05, 0x05}, {0x05, 0x05}},
    {"ThreeAlikeAreARun", {0x05, 0x05, 0x05}, {0xC3, 0x05}},
    {"HighestPlainByte", {0xBF}, {0xBF}},
    {"C0hAloneIsARunOfOne", {0xC0}, {0xC1, 0xC0}},
    {"FFhTwiceIsARunOfTwo", {0xFF, 0xFF}, {0xC2, 0xFF}},
    {"SixtyThreeIsTheLongestRun", repeated(63, 0x07), {0xFF, 0x07}},
    {"SixtyFourIsARunAndAByte", repeated(64, 0x07), {0xFF, 0x07, 0x07}},
    {"SixtyFiveIsARunAndTwoBytes", repeated(65, 0x07), {0xFF, 0x07, 0x07, 0x07}},
    {"SixtySixIsTwoRuns", repeated(66, 0x07), {0xFF, 0x07, 0xC3, 0x07}},
    {"LongRunOfZeros", repeated(130, 0x00), {0xFF, 0x00, 0xFF, 0x00, 0xC4, 0x00}},
    {"SixtyFourHighBytesAreTwoRuns", repeated(64, 0xC8), {0xFF, 0xC8, 0xC1, 0xC8}},
    {"RunAtTheLineEnd", {0x01, 0x09, 0x09, 0x09, 0x09}, {0x01, 0xC4, 0x09}},
    {"Mixed",
     {0x01, 0x02, 0x02, 0x02, 0xC0, 0x03, 0xFE, 0xFE, 0xFE},
     {0x01, 0xC3, 0x02, 0xC1, 0xC0, 0x03, 0xC3, 0xFE}},
    {"AlternatingHighAndLow", {0xC0, 0x00, 0xC0, 0x00}, {0xC1, 0xC0, 0x00, 0xC1, 0xC0, 0x00}},
};

class LineCodes : public testing::TestWithParam<LineCase> {};

TEST_P(LineCodes, AreTheShortest) {
    EXPECT_EQ(picpack::encodeLine(GetParam().line), GetParam().code);
}

TEST_P(LineCodes, DecodeToTheLineAndTakeAllOfTheirCode) {
    const Bytes& code = GetParam().code;
    const auto decoded = picpack::decodeLine(code, 0, GetParam().line.size());
    EXPECT_EQ(decoded.bytes, GetParam().line);
    EXPECT_EQ(decoded.taken, code.size());
    EXPECT_FALSE(decoded.overran);
}

INSTANTIATE_TEST_SUITE_P(RunLength, LineCodes, testing::ValuesIn(lineCases),
                         [](const auto& p) { return std::string(p.param.name); });

// Walks a code: every byte that stands for itself is below C0h, and no run is empty or longer
// than what is left of its line.
void expectWellFormed(const Bytes& code, size_t lineLength) {
    size_t position = 0;
    for (size_t i = 0; i < code.size(); ++i) {
        if (code[i] >= 0xC0) {
            const size_t count = code[i] & 0x3F;
            ASSERT_LT(i + 1, code.size()) << "a run without its value at " << i;
            ASSERT_GT(count, 0u) << "an empty run at " << i;
            position += count;
            ++i;
        } else {
            ++position;
        }
        ASSERT_LE(position, lineLength) << "a run reaches past the line at " << i;
    }
    EXPECT_EQ(position, lineLength);
}

TEST(RunLength, RandomLinesRoundTripAndKeepTheRules) {
    std::mt19937 random(41884);
    for (int round = 0; round < 300; ++round) {
        Bytes line(random() % 700);
        uint8_t value = 0;
        for (uint8_t& b : line) {
            // Mostly repeats, so that runs of every length turn up, high bytes among them.
            if (random() % 5 == 0)
                value = static_cast<uint8_t>(random() % 2 ? random() : 0xC0 + random() % 64);
            b = value;
        }
        const Bytes code = picpack::encodeLine(line);
        expectWellFormed(code, line.size());
        const auto decoded = picpack::decodeLine(code, 0, line.size());
        ASSERT_EQ(decoded.bytes, line);
        ASSERT_EQ(decoded.taken, code.size());
    }
}

TEST(RunLength, ARunNeverGoesOnIntoTheNextLine) {
    // Two lines of the same byte: each line ends its own run.
    picpack::IndexedPicture picture;
    picture.width = 4;
    picture.height = 2;
    picture.depth = 8;
    picture.pixels = repeated(8, 0x07);
    EXPECT_EQ(picpack::encodePictureData(picture, picpack::Encoding::runLength),
              (Bytes{0xC4, 0x07, 0xC4, 0x07}));
    // The same across the plane lines of one line.
    picture.depth = 2;
    picture.width = 16;
    picture.height = 1;
    picture.pixels = repeated(16, 3);
    EXPECT_EQ(picpack::encodePictureData(picture, picpack::Encoding::runLength),
              (Bytes{0xC2, 0xFF, 0xC2, 0xFF}));
}

struct DecodeCase {
    const char* name;
    Bytes data;
    size_t length;
    Bytes line;
    size_t taken;
    bool overran;
};

const DecodeCase decodeCases[] = {
    // The display code cuts a run at the line's end; the next line starts after its value.
    {"RunCutAtTheLineEnd", {0xC5, 0x09, 0x01}, 3, {0x09, 0x09, 0x09}, 2, true},
    {"RunOneByteTooLong", {0xC3, 0x09}, 2, {0x09, 0x09}, 2, true},
    {"RunAfterBytesCut", {0x01, 0xC4, 0x09, 0x02}, 3, {0x01, 0x09, 0x09}, 3, true},
    {"EmptyRunTakesItsValue", {0xC0, 0x07, 0x05}, 1, {0x05}, 3, false},
    {"StopsAtTheLineEnd", {0x01, 0x02, 0x03}, 2, {0x01, 0x02}, 2, false},
    {"EmptyLineTakesNothing", {0x01}, 0, {}, 0, false},
};

class Decoding : public testing::TestWithParam<DecodeCase> {};

TEST_P(Decoding, ReadsAsTheDisplayCodeReads) {
    const DecodeCase& c = GetParam();
    const auto decoded = picpack::decodeLine(c.data, 0, c.length);
    EXPECT_EQ(decoded.bytes, c.line);
    EXPECT_EQ(decoded.taken, c.taken);
    EXPECT_EQ(decoded.overran, c.overran);
}

INSTANTIATE_TEST_SUITE_P(RunLength, Decoding, testing::ValuesIn(decodeCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(RunLength, DecodingFromAnOffset) {
    const Bytes data = {0xAA, 0xC3, 0x01, 0x02};
    const auto decoded = picpack::decodeLine(data, 1, 4);
    EXPECT_EQ(decoded.bytes, (Bytes{0x01, 0x01, 0x01, 0x02}));
    EXPECT_EQ(decoded.taken, 3u);
}

TEST(RunLength, DataThatEndsInsideALineIsRefused) {
    EXPECT_THROW(picpack::decodeLine(Bytes{0x01, 0x02}, 0, 3), picpack::PackError);
    // A run whose value is missing.
    EXPECT_THROW(picpack::decodeLine(Bytes{0xC5}, 0, 5), picpack::PackError);
}

TEST(Padding, CodesTheFirstPlainBytesAsRunsOfOne) {
    Bytes data = {0x01, 0xC3, 0x02, 0x03, 0x04};
    EXPECT_EQ(picpack::paddingRoom(data), 3u);
    picpack::padToSize(data, 7);
    EXPECT_EQ(data, (Bytes{0xC1, 0x01, 0xC3, 0x02, 0xC1, 0x03, 0x04}));
}

TEST(Padding, AHighValueInARunIsNotTakenForAPlainByte) {
    // C1h C5h is a run of the value C5h; the 01h after it is the only plain byte.
    Bytes data = {0xC1, 0xC5, 0x01};
    EXPECT_EQ(picpack::paddingRoom(data), 1u);
    picpack::padToSize(data, 4);
    EXPECT_EQ(data, (Bytes{0xC1, 0xC5, 0xC1, 0x01}));
}

TEST(Padding, ExactSizeIsLeftAlone) {
    Bytes data = {0x01, 0xC3, 0x02};
    picpack::padToSize(data, 3);
    EXPECT_EQ(data, (Bytes{0x01, 0xC3, 0x02}));
}

TEST(Padding, PaddedDataDecodesTheSame) {
    std::mt19937 random(7);
    Bytes line(500);
    for (uint8_t& b : line)
        b = static_cast<uint8_t>(random() % 3 == 0 ? random() : 0x10);
    const Bytes code = picpack::encodeLine(line);
    Bytes padded = code;
    picpack::padToSize(padded, code.size() + picpack::paddingRoom(code));
    const auto decoded = picpack::decodeLine(padded, 0, line.size());
    EXPECT_EQ(decoded.bytes, line);
    EXPECT_EQ(decoded.taken, padded.size());
    EXPECT_EQ(picpack::paddingRoom(padded), 0u);
}

TEST(Padding, DataLongerThanTheSizeIsRefusedWithTheExcess) {
    Bytes data(10, 0x01);
    try {
        picpack::padToSize(data, 7);
        FAIL() << "accepted";
    } catch (const picpack::SizeMismatch& e) {
        EXPECT_EQ(e.size(), 10u);
        EXPECT_NE(std::string(e.what()).find("3 more than the 7"), std::string::npos) << e.what();
    }
    EXPECT_EQ(data.size(), 10u);
}

TEST(Padding, TooFewPlainBytesToGrowThatFarIsRefused) {
    Bytes data = {0xC3, 0x01, 0x02};  // room for one byte more
    try {
        picpack::padToSize(data, 5);
        FAIL() << "accepted";
    } catch (const picpack::SizeMismatch& e) {
        EXPECT_NE(std::string(e.what()).find("only 1 of the 2"), std::string::npos) << e.what();
    }
    EXPECT_EQ(data, (Bytes{0xC3, 0x01, 0x02}));
}

}  // namespace
