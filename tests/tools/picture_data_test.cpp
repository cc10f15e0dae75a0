#include "tools/picpack/picture_data.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tools/picpack/pack_error.h"

namespace {

using Bytes = std::vector<uint8_t>;

picpack::IndexedPicture picture(int width, int height, int depth, Bytes pixels) {
    picpack::IndexedPicture p;
    p.width = width;
    p.height = height;
    p.depth = depth;
    p.pixels = std::move(pixels);
    return p;
}

struct LineBytesCase {
    int width, depth;
    uint16_t bytes;
};

class LineBytes : public testing::TestWithParam<LineBytesCase> {};

TEST_P(LineBytes, AreWhatTheDisplayCodeTakes) {
    EXPECT_EQ(picpack::bytesPerLineFor(GetParam().width, GetParam().depth), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(PictureData, LineBytes,
                         testing::Values(LineBytesCase{320, 8, 320}, LineBytesCase{1, 8, 1},
                                         LineBytesCase{320, 1, 40}, LineBytesCase{9, 1, 2},
                                         LineBytesCase{640, 4, 80}, LineBytesCase{7, 3, 1},
                                         LineBytesCase{17, 2, 3}, LineBytesCase{2048, 8, 2048}));

TEST(PictureData, DepthOneHasTheLeftmostPixelInBitSeven) {
    // Nine pixels: the ninth goes into bit 7 of a second byte, whose other bits stay 0.
    const auto p = picture(9, 1, 1, {1, 0, 0, 0, 0, 0, 1, 1, 1});
    EXPECT_EQ(picpack::dataLines(p, 0), (std::vector<Bytes>{{0x83, 0x80}}));
}

TEST(PictureData, PlanesHoldOneBitOfTheIndexEachLowestFirst) {
    // Index 5 (101b) at x = 0, 2 (010b) at x = 1, 7 at x = 7.
    const auto p = picture(8, 1, 3, {5, 2, 0, 0, 0, 0, 0, 7});
    EXPECT_EQ(picpack::dataLines(p, 0), (std::vector<Bytes>{{0x81}, {0x41}, {0x81}}));
}

TEST(PictureData, DepthFourMakesFourPlaneLines) {
    const auto p = picture(2, 1, 4, {15, 8});
    EXPECT_EQ(picpack::dataLines(p, 0), (std::vector<Bytes>{{0x80}, {0x80}, {0x80}, {0xC0}}));
}

TEST(PictureData, DepthEightIsAByteAPixel) {
    const auto p = picture(3, 2, 8, {1, 2, 3, 0xC0, 0xFF, 0});
    EXPECT_EQ(picpack::dataLines(p, 1), (std::vector<Bytes>{{0xC0, 0xFF, 0}}));
}

TEST(PictureData, RawDataIsEveryPlaneLineOfEveryLineInOrder) {
    const auto p = picture(3, 2, 2, {1, 2, 3, 2, 2, 0});
    EXPECT_EQ(picpack::encodePictureData(p, picpack::Encoding::raw),
              (Bytes{0xA0, 0x60, 0x00, 0xC0}));
}

TEST(PictureData, RandomPicturesRoundTripAtEveryDepthBothWays) {
    std::mt19937 random(1486);
    for (int depth : {1, 2, 3, 4, 8}) {
        for (int round = 0; round < 20; ++round) {
            const int width = 1 + static_cast<int>(random() % 70);
            const int height = 1 + static_cast<int>(random() % 9);
            Bytes pixels(static_cast<size_t>(width * height));
            uint8_t value = 0;
            for (uint8_t& b : pixels) {
                if (random() % 3 == 0)
                    value = static_cast<uint8_t>(random() % (1u << depth));
                b = value;
            }
            const auto p = picture(width, height, depth, pixels);
            for (auto encoding : {picpack::Encoding::raw, picpack::Encoding::runLength}) {
                const Bytes data = picpack::encodePictureData(p, encoding);
                auto back = picture(width, height, depth, {});
                bool overran = true;
                picpack::decodePictureData(data, encoding, back, &overran);
                ASSERT_EQ(back.pixels, pixels)
                    << "depth " << depth << " " << width << "x" << height;
                EXPECT_FALSE(overran);
            }
        }
    }
}

TEST(PictureData, RawDataThatEndsEarlyIsRefused) {
    auto p = picture(16, 2, 1, {});
    EXPECT_THROW(picpack::decodePictureData(Bytes{1, 2, 3}, picpack::Encoding::raw, p),
                 picpack::PackError);
}

}  // namespace
