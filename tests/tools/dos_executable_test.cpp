#include "tools/picpack/dos_executable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <vector>

#include "picshow_image.h"
#include "tools/picpack/load_image.h"
#include "tools/picpack/pack_error.h"

namespace {

uint16_t word(const std::vector<uint8_t>& file, size_t at) {
    return static_cast<uint16_t>(file[at] | file[at + 1] << 8);
}

// The shipped program as DOS sees it: a 512-byte header without relocations, the entry at the
// image's first byte, the stack in the room after the display code, no memory asked beyond
// the image, and the load image after the header as it is.
TEST(DosExecutable, TheShippedProgramsHeader) {
    const std::span<const uint8_t> image(picshow::picshowImage, picshow::picshowImageSize);
    const uint16_t stackStart = picpack::placementFor(picpack::shippedCodeBytes).stackStart;
    const std::vector<uint8_t> file = picpack::dosExecutable(image, stackStart);

    ASSERT_EQ(file.size(), 46348u);
    EXPECT_EQ(file[0], 'M');
    EXPECT_EQ(file[1], 'Z');
    const struct {
        const char* field;
        size_t at;
        uint16_t value;
    } fields[] = {
        {"bytes in the last page", 0x02, 46348 % 512},
        {"pages", 0x04, 91},
        {"relocations", 0x06, 0},
        {"header paragraphs", 0x08, 32},
        {"minimum paragraphs", 0x0A, 0},
        {"maximum paragraphs", 0x0C, 0xFFFF},
        {"SS", 0x0E, 0x00D7},
        {"SP", 0x10, 0x0200},
        {"IP", 0x14, 0},
        {"CS", 0x16, 0},
    };
    for (const auto& f : fields)
        EXPECT_EQ(word(file, f.at), f.value) << f.field;
    EXPECT_TRUE(std::equal(image.begin(), image.end(), file.begin() + 512));
    EXPECT_TRUE(
        std::all_of(file.begin() + 0x1C, file.begin() + 512, [](uint8_t b) { return b == 0; }));
}

// A file of whole pages says 0 for the last page; what the page count cannot say is refused.
TEST(DosExecutable, SizesAtTheEdges) {
    const std::vector<uint8_t> wholePages(1024 - 512, 0);
    const std::vector<uint8_t> file = picpack::dosExecutable(wholePages, 0x10);
    EXPECT_EQ(word(file, 0x02), 0);
    EXPECT_EQ(word(file, 0x04), 2);
    const std::vector<uint8_t> huge(0xFFFF * 512, 0);
    EXPECT_THROW(picpack::dosExecutable(huge, 0x10), picpack::PackError);
    EXPECT_THROW(picpack::dosExecutable(wholePages, 0x12), picpack::PackError);
}

}  // namespace
