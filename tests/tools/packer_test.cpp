#include "tools/picpack/packer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tools/picpack/colour_reduction.h"
#include "tools/picpack/pack_error.h"
#include "tools/picpack/run_length.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A PNG file made here with libpng itself, of `format` (PNG_FORMAT_RGBA, _RGB, _GRAY, ...).
Bytes encodePng(int width, int height, png_uint_32 format, const Bytes& pixels,
                const Bytes& colourMap = {}, int colours = 0) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = format;
    image.colormap_entries = static_cast<png_uint_32>(colours);
    const void* map = colourMap.empty() ? nullptr : colourMap.data();
    png_alloc_size_t size = 0;
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, map))
        << image.message;
    Bytes file(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, file.data(), &size, 0, pixels.data(), 0, map))
        << image.message;
    file.resize(size);
    png_image_free(&image);
    return file;
}

struct Rgb {
    uint8_t r, g, b;
};

// An odd-sized picture (partial bytes at the lines' ends) in `colours`, in blocks and stripes so
// that every colour has neighbours of others.
Bytes rgbPicture(int width, int height, const std::vector<Rgb>& colours) {
    Bytes rgb;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgb& c = colours[static_cast<size_t>((x / 3 + y / 2 * 5) % colours.size())];
            rgb.insert(rgb.end(), {c.r, c.g, c.b});
        }
    }
    return rgb;
}

picpack::PackOptions optionsFor(int depth) {
    picpack::PackOptions o;
    o.depth = depth;
    o.dither = 0;
    return o;
}

// Every pixel, looked up in the image's own palette, shows `expected(source colour)`.
template <typename Expect>
void expectShows(const picpack::Packed& packed, const Bytes& rgb, Expect expected) {
    const picpack::IndexedPicture shown = picpack::decodeLoadImage(packed.image);
    ASSERT_EQ(shown.pixels.size() * 3, rgb.size());
    for (size_t i = 0; i < shown.pixels.size(); ++i) {
        const picpack::Colour want =
            expected(picpack::Colour{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]});
        ASSERT_EQ(shown.palette[shown.pixels[i]], want)
            << "pixel " << i % static_cast<size_t>(shown.width) << ","
            << i / static_cast<size_t>(shown.width);
    }
}

void expectHeader(const picpack::Packed& packed, int width, int height, int depth) {
    const picpack::LoadImageView view = picpack::readLoadImage(packed.image);
    EXPECT_EQ(view.width, width);
    EXPECT_EQ(view.height, height);
    EXPECT_EQ(view.depth, depth);
    EXPECT_EQ(view.encoding, picpack::Encoding::runLength);
    EXPECT_EQ(view.dataStart, 0xF70);
    for (const picpack::Colour& c : view.palette) {
        ASSERT_EQ(c.red % 4, 0);
        ASSERT_EQ(c.green % 4, 0);
        ASSERT_EQ(c.blue % 4, 0);
    }
}

TEST(Packer, DepthEightKeepsColoursItCanShowExactly) {
    // 200 colours, each a multiple of four (what the DAC shows) in every component.
    std::vector<Rgb> colours;
    for (int i = 0; i < 200; ++i)
        colours.push_back({static_cast<uint8_t>(i % 8 * 36), static_cast<uint8_t>(i / 8 % 5 * 60),
                           static_cast<uint8_t>(i / 40 * 48)});
    const Bytes rgb = rgbPicture(61, 37, colours);
    const auto packed = picpack::packPng(encodePng(61, 37, PNG_FORMAT_RGB, rgb), optionsFor(8));
    expectHeader(packed, 61, 37, 8);
    expectShows(packed, rgb, [](picpack::Colour c) { return c; });
}

TEST(Packer, DepthEightReducesManyColoursClosely) {
    Bytes rgb;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            rgb.insert(rgb.end(), {static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 4),
                                   static_cast<uint8_t>(128 + (x + y) % 64)});
    const auto packed = picpack::packPng(encodePng(64, 64, PNG_FORMAT_RGB, rgb), optionsFor(8));
    const picpack::IndexedPicture shown = picpack::decodeLoadImage(packed.image);
    long error = 0;
    int worst = 0;
    for (size_t i = 0; i < shown.pixels.size(); ++i) {
        const picpack::Colour c = shown.palette[shown.pixels[i]];
        for (int d : {c.red - rgb[3 * i], c.green - rgb[3 * i + 1], c.blue - rgb[3 * i + 2]}) {
            error += std::abs(d);
            worst = std::max(worst, std::abs(d));
        }
    }
    EXPECT_LT(static_cast<double>(error) / static_cast<double>(rgb.size()), 6.0);
    EXPECT_LT(worst, 40);
}

// At depths 2 to 4 the display loads the EGA palette: the colours are those of the EGA.
class PlanarDepths : public testing::TestWithParam<int> {};

TEST_P(PlanarDepths, KeepAsManyEgaColoursAsTheDepthHolds) {
    const int depth = GetParam();
    const std::vector<Rgb> all = {{0, 0, 0},      {255, 255, 255}, {170, 0, 0},  {0, 170, 85},
                                  {85, 85, 255},  {255, 255, 85},  {170, 85, 0}, {85, 255, 255},
                                  {255, 85, 170}, {0, 0, 170},     {85, 85, 85}, {170, 170, 170},
                                  {0, 85, 0},     {255, 170, 85},  {85, 0, 85},  {170, 255, 0}};
    const std::vector<Rgb> colours(all.begin(), all.begin() + (1 << depth));
    const Bytes rgb = rgbPicture(45, 23, colours);
    const auto packed = picpack::packPng(encodePng(45, 23, PNG_FORMAT_RGB, rgb), optionsFor(depth));
    expectHeader(packed, 45, 23, depth);
    EXPECT_EQ(picpack::readLoadImage(packed.image).bytesPerLine, 6);
    expectShows(packed, rgb, [](picpack::Colour c) { return picpack::egaColour(c); });
    const picpack::IndexedPicture shown = picpack::decodeLoadImage(packed.image);
    for (size_t i = 1u << depth; i < 256; ++i)
        EXPECT_EQ(shown.palette[i], picpack::Colour{}) << "entry " << i;
}

TEST_P(PlanarDepths, MoveOtherColoursToTheNearestEgaOnes) {
    const int depth = GetParam();
    // Two colours off the EGA's levels: each shows as its nearest EGA colour.
    const std::vector<Rgb> colours = {{30, 100, 200}, {250, 140, 10}};
    const Bytes rgb = rgbPicture(20, 6, colours);
    const auto packed = picpack::packPng(encodePng(20, 6, PNG_FORMAT_RGB, rgb), optionsFor(depth));
    expectShows(packed, rgb, [](picpack::Colour c) { return picpack::egaColour(c); });
    EXPECT_EQ(picpack::egaColour({30, 100, 200}), (picpack::Colour{0, 84, 168}));
}

INSTANTIATE_TEST_SUITE_P(Packer, PlanarDepths, testing::Values(2, 3, 4));

TEST(Packer, DepthOneIsBlackAndWhiteByLuminance) {
    // Bright red is dark (luminance 76), bright green light (150), mid grey on the threshold.
    const std::vector<Rgb> colours = {{0, 0, 0},   {255, 255, 255}, {255, 0, 0},
                                      {0, 255, 0}, {128, 128, 128}, {127, 127, 127}};
    const Bytes rgb = rgbPicture(33, 7, colours);
    const auto packed = picpack::packPng(encodePng(33, 7, PNG_FORMAT_RGB, rgb), optionsFor(1));
    expectHeader(packed, 33, 7, 1);
    EXPECT_EQ(picpack::readLoadImage(packed.image).bytesPerLine, 5);
    const picpack::Colour white{252, 252, 252}, black{};
    expectShows(packed, rgb, [&](picpack::Colour c) {
        const int luminance = (299 * c.red + 587 * c.green + 114 * c.blue) / 1000;
        return luminance >= 128 ? white : black;
    });
}

TEST(Packer, DepthOneDithersAGreyIntoBothColours) {
    const Bytes rgb(3 * 40 * 40, 100);
    picpack::PackOptions o = optionsFor(1);
    o.dither = 1;
    const auto packed = picpack::packPng(encodePng(40, 40, PNG_FORMAT_RGB, rgb), o);
    const picpack::IndexedPicture shown = picpack::decodeLoadImage(packed.image);
    size_t white = 0;
    for (uint8_t p : shown.pixels)
        white += p;
    // 100 of 255: about two pixels in five white.
    EXPECT_NEAR(static_cast<double>(white) / 1600.0, 100.0 / 255.0, 0.05);
    // Undithered, the same grey is all black.
    const auto flat = picpack::packPng(encodePng(40, 40, PNG_FORMAT_RGB, rgb), optionsFor(1));
    const picpack::IndexedPicture flatShown = picpack::decodeLoadImage(flat.image);
    EXPECT_EQ(flatShown.pixels, Bytes(1600, 0));
    // A level past either end is that end.
    for (const auto& [level, end] : {std::pair{3.0f, 1.0f}, std::pair{-1.0f, 0.0f}}) {
        SCOPED_TRACE(level);
        picpack::PackOptions past = optionsFor(1), at = optionsFor(1);
        past.dither = level;
        at.dither = end;
        EXPECT_EQ(picpack::decodeLoadImage(
                      picpack::packPng(encodePng(40, 40, PNG_FORMAT_RGB, rgb), past).image)
                      .pixels,
                  picpack::decodeLoadImage(
                      picpack::packPng(encodePng(40, 40, PNG_FORMAT_RGB, rgb), at).image)
                      .pixels);
    }
}

TEST(Packer, TransparencyIsLaidOverBlack) {
    // Opaque white, transparent white, half-transparent white.
    const Bytes rgba = {255, 255, 255, 255, 255, 255, 255, 0, 255, 255, 255, 128};
    const auto packed = picpack::packPng(encodePng(3, 1, PNG_FORMAT_RGBA, rgba), optionsFor(8));
    const picpack::IndexedPicture shown = picpack::decodeLoadImage(packed.image);
    EXPECT_EQ(shown.palette[shown.pixels[0]], (picpack::Colour{252, 252, 252}));
    EXPECT_EQ(shown.palette[shown.pixels[1]], (picpack::Colour{0, 0, 0}));
    EXPECT_EQ(shown.palette[shown.pixels[2]], (picpack::Colour{128, 128, 128}));
}

TEST(Packer, ReadsGreyAndColourMappedPngFiles) {
    const Bytes grey = {0, 64, 128, 252};
    const auto fromGrey = picpack::packPng(encodePng(4, 1, PNG_FORMAT_GRAY, grey), optionsFor(8));
    const picpack::IndexedPicture g = picpack::decodeLoadImage(fromGrey.image);
    for (size_t i = 0; i < grey.size(); ++i)
        EXPECT_EQ(g.palette[g.pixels[i]], (picpack::Colour{grey[i], grey[i], grey[i]}));

    const Bytes map = {252, 0, 0, 0, 0, 252};
    const Bytes indices = {0, 1, 1, 0, 1};
    const auto fromMap =
        picpack::packPng(encodePng(5, 1, PNG_FORMAT_RGB_COLORMAP, indices, map, 2), optionsFor(8));
    const picpack::IndexedPicture m = picpack::decodeLoadImage(fromMap.image);
    for (size_t i = 0; i < indices.size(); ++i) {
        const picpack::Colour want =
            indices[i] ? picpack::Colour{0, 0, 252} : picpack::Colour{252, 0, 0};
        EXPECT_EQ(m.palette[m.pixels[i]], want) << i;
    }
}

TEST(Packer, RawDataIsEveryLineAsItIs) {
    picpack::PackOptions o = optionsFor(8);
    o.encoding = picpack::Encoding::raw;
    const Bytes rgb(3 * 5 * 2, 0);
    const auto packed = picpack::packPng(encodePng(5, 2, PNG_FORMAT_RGB, rgb), o);
    EXPECT_EQ(packed.image.size(), 0xF70u + 10u);
    EXPECT_EQ(picpack::readLoadImage(packed.image).encoding, picpack::Encoding::raw);
    EXPECT_EQ(packed.image[0x13], 0);
}

TEST(Packer, CodeBytesGoAtTheEntryAndMoveTheData) {
    picpack::PackOptions o = optionsFor(8);
    o.code = Bytes(100, 0xC3);
    const Bytes rgb(3 * 4, 9);
    const auto packed = picpack::packPng(encodePng(4, 1, PNG_FORMAT_RGB, rgb), o);
    EXPECT_EQ(packed.placement.dataStart, 0xA10);  // 07A0h + 100 + 512, rounded up
    EXPECT_EQ(packed.image[0x7A0], 0xC3);
    EXPECT_EQ(packed.image[0x7A0 + 99], 0xC3);
    EXPECT_EQ(packed.image.size(), 0xA10u + 2u);
}

TEST(Packer, PadsTheDataToTheSizeAsked) {
    // Ten pixels, black and red by turns: ten bytes that stand for themselves.
    Bytes rgb;
    for (int x = 0; x < 10; ++x)
        rgb.insert(rgb.end(), {static_cast<uint8_t>(x % 2 * 96), 0, 0});
    const Bytes png = encodePng(10, 1, PNG_FORMAT_RGB, rgb);
    picpack::PackOptions o = optionsFor(8);
    o.dataSize = 14;
    const auto packed = picpack::packPng(png, o);
    EXPECT_EQ(packed.codedDataBytes, 10u);
    EXPECT_EQ(packed.dataBytes, 14u);
    EXPECT_EQ(packed.image.size(), 0xF70u + 14u);
    expectShows(packed, rgb, [](picpack::Colour c) { return c; });
    o.dataSize = 21;  // twenty is as far as ten bytes grow
    EXPECT_THROW(picpack::packPng(png, o), picpack::SizeMismatch);
    o.dataSize = 9;
    EXPECT_THROW(picpack::packPng(png, o), picpack::SizeMismatch);
}

struct BadInput {
    const char* name;
    Bytes file;
    int depth;
    const char* says;
};

Bytes validPng(int width, int height) {
    return encodePng(width, height, PNG_FORMAT_GRAY, Bytes(static_cast<size_t>(width * height), 7));
}

// The file with a chunk of `length` zero bytes after its header chunk (its CRC not checked:
// the chunk is refused before anything reads it).
Bytes withChunk(Bytes file, const char* type, uint32_t length) {
    Bytes chunk = {static_cast<uint8_t>(length >> 24), static_cast<uint8_t>(length >> 16),
                   static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
    chunk.insert(chunk.end(), type, type + 4);
    chunk.resize(chunk.size() + length + 4, 0);
    constexpr size_t afterHeader = 8 + 25;  // the signature, then IHDR's length, type, 13, CRC
    file.insert(file.begin() + afterHeader, chunk.begin(), chunk.end());
    return file;
}

Bytes truncated(Bytes file) {
    file.resize(file.size() / 2);
    return file;
}

class BadInputs : public testing::TestWithParam<BadInput> {};

TEST_P(BadInputs, AreRefusedInWords) {
    try {
        picpack::packPng(GetParam().file, optionsFor(GetParam().depth));
        FAIL() << "accepted";
    } catch (const picpack::PackError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().says), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Packer, BadInputs,
    testing::Values(
        BadInput{"Text", Bytes{'h', 'e', 'l', 'l', 'o', '\n', 0, 0, 0}, 8, "not a PNG file"},
        BadInput{"Empty", Bytes{}, 8, "not a PNG file"},
        BadInput{"Truncated", truncated(validPng(50, 50)), 8, "unreadable PNG file"},
        BadInput{"TooWide", validPng(2049, 1), 8, "at most 2048 x 480"},
        BadInput{"TooTall", validPng(1, 481), 4, "at most 2048 x 480"},
        BadInput{"DepthFive", validPng(2, 2), 5, "not one of 1, 2, 3, 4 and 8"},
        BadInput{"DepthZero", validPng(2, 2), 0, "not one of 1, 2, 3, 4 and 8"},
        BadInput{"AHugeChunkOtherThanText", withChunk(validPng(2, 2), "zTXt", (8u << 20) + 1), 8,
                 "more than a chunk may hold"}),
    [](const auto& p) { return std::string(p.param.name); });

// A pixel's index beyond its depth is the caller's fault, not the input's.
TEST(Packer, IndicesBeyondTheDepthAreRefused) {
    for (const auto& [depth, index] : {std::pair{1, 2}, std::pair{3, 8}, std::pair{4, 16}}) {
        SCOPED_TRACE(depth);
        picpack::IndexedPicture p;
        p.width = 2;
        p.height = 1;
        p.depth = depth;
        p.pixels = {0, static_cast<uint8_t>(index)};
        EXPECT_THROW(picpack::packPicture(p, optionsFor(depth)), std::invalid_argument);
        p.pixels[1] = static_cast<uint8_t>(index - 1);
        EXPECT_NO_THROW(picpack::packPicture(p, optionsFor(depth)));
    }
}

TEST(Packer, TheLargestSizesAreTaken) {
    EXPECT_NO_THROW(picpack::packPng(validPng(2048, 1), optionsFor(8)));
    EXPECT_NO_THROW(picpack::packPng(validPng(1, 480), optionsFor(1)));
}

TEST(Packer, AnImageTooLargeToLoadIsRefused) {
    // 2048 x 300 raw bytes: more than half a megabyte.
    picpack::IndexedPicture p;
    p.width = 2048;
    p.height = 300;
    p.pixels.assign(2048u * 300u, 1);
    picpack::PackOptions o = optionsFor(8);
    o.encoding = picpack::Encoding::raw;
    try {
        picpack::packPicture(p, o);
        FAIL() << "accepted";
    } catch (const picpack::PackError& e) {
        EXPECT_NE(std::string(e.what()).find("at most 524288"), std::string::npos) << e.what();
    }
    // Run-length coded, the same picture is small.
    o.encoding = picpack::Encoding::runLength;
    EXPECT_LT(picpack::packPicture(p, o).image.size(), 30000u);

    // The largest image is taken, a byte more is not: plain bytes padded to the size.
    picpack::IndexedPicture plain;
    plain.width = 2048;
    plain.height = 240;
    plain.pixels.resize(2048u * 240u);
    for (size_t i = 0; i < plain.pixels.size(); ++i)
        plain.pixels[i] = static_cast<uint8_t>(i * 7 % 191);  // no two alike in a row
    picpack::PackOptions padded = optionsFor(8);
    padded.dataSize =
        picpack::largestLoadImage - picpack::placementFor(padded.code.size()).dataStart;
    EXPECT_EQ(picpack::packPicture(plain, padded).image.size(), picpack::largestLoadImage);
    padded.dataSize = *padded.dataSize + 1;
    try {
        picpack::packPicture(plain, padded);
        FAIL() << "a byte too large accepted";
    } catch (const picpack::PackError& e) {
        EXPECT_NE(std::string(e.what()).find("at most 524288"), std::string::npos) << e.what();
    }
}

struct UnseenCase {
    int width, height, depth;
    bool noted;
};

class Unseen : public testing::TestWithParam<UnseenCase> {};

TEST_P(Unseen, IsNotedWhereNoModeShowsIt) {
    const UnseenCase& c = GetParam();
    EXPECT_EQ(!picpack::unseenParts(c.width, c.height, c.depth).empty(), c.noted);
}

INSTANTIATE_TEST_SUITE_P(
    Packer, Unseen,
    testing::Values(UnseenCase{320, 200, 8, false}, UnseenCase{321, 200, 8, true},
                    UnseenCase{320, 201, 8, true}, UnseenCase{640, 480, 4, false},
                    UnseenCase{641, 10, 2, true}, UnseenCase{720, 480, 1, false},
                    UnseenCase{721, 1, 1, true}));

}  // namespace
