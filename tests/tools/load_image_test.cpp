#include "tools/picpack/load_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "picshow_image.h"
#include "tools/picpack/pack_error.h"
#include "tools/picpack/packer.h"
#include "tools/picpack/run_length.h"
#include "tools/picpack/shipped_picture.h"

namespace {

using Bytes = std::vector<uint8_t>;
namespace layout = picshow::layout;

const std::span<const uint8_t> shipped(picshow::picshowImage, picshow::picshowImageSize);

uint16_t word(std::span<const uint8_t> image, size_t at) {
    return static_cast<uint16_t>(image[at] | image[at + 1] << 8);
}

Bytes bytesAt(std::span<const uint8_t> image, size_t at, size_t count) {
    return Bytes(image.begin() + static_cast<std::ptrdiff_t>(at),
                 image.begin() + static_cast<std::ptrdiff_t>(at + count));
}

Bytes text(const std::string& s, size_t zeros = 0) {
    Bytes bytes(s.begin(), s.end());
    bytes.resize(bytes.size() + zeros, 0);
    return bytes;
}

bool allZero(std::span<const uint8_t> image, size_t from, size_t to) {
    return std::all_of(image.begin() + static_cast<std::ptrdiff_t>(from),
                       image.begin() + static_cast<std::ptrdiff_t>(to),
                       [](uint8_t b) { return b == 0; });
}

TEST(ShippedImage, IsTheShippedSize) {
    EXPECT_EQ(picshow::picshowImageSize, 45836u);
    EXPECT_EQ(picshow::picshowImageSize, 0x0F70u + 41884u);
}

TEST(ShippedImage, StartsWithANearJumpToTheDisplayCode) {
    EXPECT_EQ(bytesAt(shipped, 0, 3), (Bytes{0xE9, 0x9D, 0x07}));
    // The jump's displacement counts from the byte after it.
    EXPECT_EQ(3 + word(shipped, 1), layout::codeStart);
    EXPECT_EQ(bytesAt(shipped, 3, 6), (Bytes{0xCE, 0xA7, 0x01, 0x00, 0x00, 0x00}));
}

TEST(ShippedImage, HeaderDescribesA320By200PictureOf256ColoursRunLengthCoded) {
    EXPECT_EQ(word(shipped, 0x09), 0x0F6E);  // the code's end plus 512, not rounded
    EXPECT_EQ(word(shipped, 0x0B), 320);
    EXPECT_EQ(word(shipped, 0x0D), 200);
    EXPECT_EQ(word(shipped, 0x0F), 320);
    EXPECT_EQ(word(shipped, 0x11), 8);
    EXPECT_EQ(word(shipped, 0x13), 2);
    EXPECT_TRUE(allZero(shipped, 0x15, 0x1D));
    EXPECT_EQ(bytesAt(shipped, 0x1D, 25), text("PixelArtisanPro 6.1", 6));
}

TEST(ShippedImage, PaletteHoldsSixBitIntensitiesTimesFour) {
    std::set<uint32_t> colours;
    for (size_t i = 0x36; i < 0x336; ++i)
        ASSERT_EQ(shipped[i] % 4, 0) << "palette byte at " << i;
    for (size_t i = 0x36; i < 0x336; i += 3)
        colours.insert(
            static_cast<uint32_t>(shipped[i] << 16 | shipped[i + 1] << 8 | shipped[i + 2]));
    // A picture in many colours, not a few.
    EXPECT_GT(colours.size(), 150u);
}

TEST(ShippedImage, MessagesEndForDosFunction09h) {
    EXPECT_EQ(bytesAt(shipped, 0x336, 29), text("No graphics card available\r\n$"));
    EXPECT_EQ(bytesAt(shipped, 0x353, 27), text("Inappropriate video card\r\n$"));
}

TEST(ShippedImage, WorkingStorageIsZeroButTheAdapterCode) {
    EXPECT_EQ(word(shipped, 0x36E), 0xFFFF);
    EXPECT_TRUE(allZero(shipped, 0x370, 0x788));
}

TEST(ShippedImage, HerculesRegisterTables) {
    EXPECT_EQ(bytesAt(shipped, 0x788, 12),
              (Bytes{0x61, 0x50, 0x52, 0x0F, 0x19, 0x06, 0x19, 0x19, 0x02, 0x0D, 0x0B, 0x0C}));
    EXPECT_EQ(bytesAt(shipped, 0x794, 12),
              (Bytes{0x35, 0x2D, 0x2E, 0x07, 0x5B, 0x02, 0x57, 0x57, 0x02, 0x03, 0x00, 0x00}));
}

TEST(ShippedImage, CodeRoomStackAndPaddingAreZero) {
    // 1486 bytes of code room to 0D6Dh, two bytes to the boundary, 512 of stack.
    EXPECT_TRUE(allZero(shipped, 0x7A0, 0xF70));
    EXPECT_EQ(0x7A0 + 1486, 0xD6E);
}

TEST(ShippedImage, DataIs41884BytesThatDecodeTo200LinesOf320) {
    const auto data = shipped.subspan(0xF70);
    ASSERT_EQ(data.size(), 41884u);
    size_t at = 0;
    for (int line = 0; line < 200; ++line) {
        const auto decoded = picpack::decodeLine(data, at, 320);
        ASSERT_FALSE(decoded.overran) << "line " << line;
        at += decoded.taken;
    }
    EXPECT_EQ(at, data.size()) << "the last line ends where the image does";
}

TEST(ShippedImage, ShowsThePictureWeDraw) {
    bool overran = true;
    const picpack::IndexedPicture shown = picpack::decodeLoadImage(shipped, &overran);
    const picpack::IndexedPicture drawn = picpack::drawShippedPicture();
    EXPECT_FALSE(overran);
    EXPECT_EQ(shown.pixels, drawn.pixels);
    EXPECT_EQ(shown.palette, drawn.palette);
}

TEST(ShippedImage, TheDrawnPictureFitsUnpaddedWithRoomToPad) {
    const picpack::IndexedPicture drawn = picpack::drawShippedPicture();
    const Bytes coded = picpack::encodePictureData(drawn, picpack::Encoding::runLength);
    EXPECT_LE(coded.size(), 41884u);
    EXPECT_GE(coded.size() + picpack::paddingRoom(coded), 41884u);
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

// At depths 2 to 4 the display code takes a plane line's length from the width alone: the
// header's bytes a line are not read there.
TEST(LoadImage, APlanarLinesLengthComesFromTheWidth) {
    picpack::LoadImageParts parts;
    parts.width = 9;
    parts.height = 1;
    parts.depth = 4;
    parts.encoding = picpack::Encoding::raw;
    const Bytes data = {0x80, 0x80, 0, 0, 0, 0, 0, 0};  // pixel 0 and 8 of colour 1
    parts.data = data;
    Bytes image = picpack::buildLoadImage(parts);
    image[picshow::layout::bytesPerLine] = 77;
    const picpack::IndexedPicture p = picpack::decodeLoadImage(image);
    EXPECT_EQ(p.pixels, (Bytes{1, 0, 0, 0, 0, 0, 0, 0, 1}));
}

TEST(LoadImage, ReaderRefusesImagesItCannotRead) {
    EXPECT_THROW(picpack::readLoadImage(Bytes(0x79F, 0)), picpack::PackError);
    picpack::LoadImageParts none;
    none.width = 1;
    none.height = 1;
    none.depth = 0;  // shows nothing
    none.encoding = picpack::Encoding::raw;
    const Bytes pixel = {0};
    none.data = pixel;
    EXPECT_THROW(picpack::decodeLoadImage(picpack::buildLoadImage(none)), picpack::PackError);
    picpack::LoadImageParts parts;
    parts.width = 4;
    parts.height = 2;
    const Bytes data = {0xC4, 0x01};  // one line of two
    parts.data = data;
    EXPECT_THROW(picpack::decodeLoadImage(picpack::buildLoadImage(parts)), picpack::PackError);
}

}  // namespace
