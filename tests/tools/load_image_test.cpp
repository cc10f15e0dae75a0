#include "tools/picpack/load_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "tools/picpack/pack_error.h"

namespace {

using Bytes = std::vector<uint8_t>;
namespace layout = picshow::layout;

uint16_t word(std::span<const uint8_t> image, size_t at) {
    return static_cast<uint16_t>(image[at] | image[at + 1] << 8);
}

Bytes bytesAt(std::span<const uint8_t> image, size_t at, size_t count) {
    return Bytes(image.begin() + static_cast<std::ptrdiff_t>(at),
                 image.begin() + static_cast<std::ptrdiff_t>(at + count));
}

bool allZero(std::span<const uint8_t> image, size_t from, size_t to) {
    return std::all_of(image.begin() + static_cast<std::ptrdiff_t>(from),
                       image.begin() + static_cast<std::ptrdiff_t>(to),
                       [](uint8_t b) { return b == 0; });
}

// Code of other lengths moves the stack and the data; the header holds the unrounded offset.
struct PlacementCase {
    size_t codeBytes;
    uint16_t codeEnd, stackStart, dataStart, stored;
};

class Placements : public testing::TestWithParam<PlacementCase> {};

TEST_P(Placements, FollowTheCode) {
    const PlacementCase& c = GetParam();
    const picpack::Placement p = picpack::placementFor(c.codeBytes);
    EXPECT_EQ(p.codeEnd, c.codeEnd);
    EXPECT_EQ(p.stackStart, c.stackStart);
    EXPECT_EQ(p.dataStart, c.dataStart);
    EXPECT_EQ(p.storedDataOffset, c.stored);

    Bytes code(c.codeBytes);
    for (size_t i = 0; i < code.size(); ++i)
        code[i] = static_cast<uint8_t>(0x90 + i % 7);
    const Bytes data = {0xC3, 0x11, 0x22};
    picpack::LoadImageParts parts;
    parts.width = 4;
    parts.height = 1;
    parts.depth = 8;
    parts.code = code;
    parts.data = data;
    const Bytes image = picpack::buildLoadImage(parts);
    ASSERT_EQ(image.size(), c.dataStart + data.size());
    EXPECT_EQ(word(image, 0x09), c.stored);
    EXPECT_EQ(bytesAt(image, 0x7A0, code.size()), code);
    EXPECT_TRUE(allZero(image, c.codeEnd, c.dataStart));
    EXPECT_EQ(bytesAt(image, c.dataStart, 3), data);
    // The fixed parts stay where they are.
    EXPECT_EQ(bytesAt(image, 0, 3), (Bytes{0xE9, 0x9D, 0x07}));
    EXPECT_EQ(word(image, 0x36E), 0xFFFF);
    const picpack::LoadImageView view = picpack::readLoadImage(image);
    EXPECT_EQ(view.dataStart, c.dataStart);
    EXPECT_EQ(view.data.size(), data.size());
}

INSTANTIATE_TEST_SUITE_P(LoadImage, Placements,
                         testing::Values(PlacementCase{1486, 0xD6E, 0xD70, 0xF70, 0xF6E},
                                         PlacementCase{1488, 0xD70, 0xD70, 0xF70, 0xF70},
                                         PlacementCase{1489, 0xD71, 0xD80, 0xF80, 0xF71},
                                         PlacementCase{1, 0x7A1, 0x7B0, 0x9B0, 0x9A1},
                                         PlacementCase{0, 0x7A0, 0x7A0, 0x9A0, 0x9A0}));

TEST(LoadImage, TheDefaultCodeIsZerosOfTheShippedLength) {
    EXPECT_EQ(picpack::placeholderCode(), Bytes(1486, 0));
}

TEST(LoadImage, CodeTooLongForTheFirstSegmentIsRefused) {
    EXPECT_NO_THROW(picpack::placementFor(picpack::longestCode));
    EXPECT_EQ(picpack::placementFor(picpack::longestCode).dataStart, 0xFFF0);
    EXPECT_THROW(picpack::placementFor(picpack::longestCode + 1), picpack::PackError);
}

TEST(LoadImage, PaletteIsStoredRedGreenBlue) {
    picpack::LoadImageParts parts;
    parts.palette[0] = {4, 8, 12};
    parts.palette[255] = {252, 248, 244};
    const Bytes image = picpack::buildLoadImage(parts);
    EXPECT_EQ(bytesAt(image, 0x36, 3), (Bytes{4, 8, 12}));
    EXPECT_EQ(bytesAt(image, 0x36 + 765, 3), (Bytes{252, 248, 244}));
}

TEST(LoadImage, ReaderTakesAnyDepthAboveFourForEight) {
    picpack::LoadImageParts parts;
    parts.width = 3;
    parts.height = 1;
    parts.depth = 5;
    parts.encoding = picpack::Encoding::raw;
    const Bytes data = {0x10, 0x20, 0x30};
    parts.data = data;
    Bytes image = picpack::buildLoadImage(parts);
    const picpack::IndexedPicture p = picpack::decodeLoadImage(image);
    EXPECT_EQ(p.depth, 8);
    EXPECT_EQ(p.pixels, data);
}

TEST(LoadImage, AnyEncodingButTwoIsRaw) {
    picpack::LoadImageParts parts;
    parts.width = 2;
    parts.height = 1;
    const Bytes data = {0xC2, 0x05};
    parts.data = data;
    Bytes image = picpack::buildLoadImage(parts);
    EXPECT_EQ(picpack::decodeLoadImage(image).pixels, (Bytes{0x05, 0x05}));
    image[0x13] = 7;
    EXPECT_EQ(picpack::decodeLoadImage(image).pixels, (Bytes{0xC2, 0x05}));
}

TEST(LoadImage, ReaderRefusesImagesItCannotRead) {
    EXPECT_THROW(picpack::readLoadImage(Bytes(0x79F, 0)), picpack::PackError);
    picpack::LoadImageParts parts;
    parts.width = 4;
    parts.height = 2;
    const Bytes data = {0xC4, 0x01};  // one line of two
    parts.data = data;
    EXPECT_THROW(picpack::decodeLoadImage(picpack::buildLoadImage(parts)), picpack::PackError);
}

}  // namespace
