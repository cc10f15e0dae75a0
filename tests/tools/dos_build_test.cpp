// PICSHOW.EXE, the DOS build, is the shipped program with the compiled display code in place of
// the shipped code's room: everything before the code as the shipped image has it but the stored
// data offset, the code's bytes from 07A0h, a zeroed stack area after the code's paragraph, and
// the shipped picture data after that; SS and the stored offset follow the code's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "picshow/image_layout.h"
#include "picshow_image.h"
#include "tools/picpack/file_io.h"
#include "tools/picpack/load_image.h"

namespace {

namespace at = picshow::layout;

uint16_t word(std::span<const uint8_t> bytes, size_t offset) {
    return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

std::string buildFile(const char* name) {
    const char* dir = std::getenv("CREW_BUILD_DIR");
    return dir == nullptr ? std::string() : std::string(dir) + "/dos/" + name;
}

TEST(DosBuild, IsTheShippedProgramWithItsCodeInPlace) {
    if (std::getenv("CREW_BUILD_DIR") == nullptr)
        GTEST_SKIP() << "CREW_BUILD_DIR names no build";
    const std::vector<uint8_t> file = picpack::readFile(buildFile("PICSHOW.EXE"));
    const std::vector<uint8_t> code = picpack::readFile(buildFile("display_code.bin"));
    const std::span<const uint8_t> shipped(picshow::picshowImage, picshow::picshowImageSize);
    ASSERT_GE(code.size(), picpack::shippedCodeBytes) << "shorter code is padded to the room";
    const picpack::Placement place = picpack::placementFor(code.size());

    ASSERT_GT(file.size(), 512u);
    EXPECT_EQ(word(file, 0x0E), place.stackStart / 16) << "SS";
    EXPECT_EQ(word(file, 0x10), 0x0200) << "SP";
    EXPECT_EQ(word(file, 0x14), 0) << "IP";
    EXPECT_EQ(word(file, 0x16), 0) << "CS";
    EXPECT_EQ(word(file, 0x06), 0) << "relocations";
    const std::span<const uint8_t> image = std::span(file).subspan(512);
    const size_t dataBytes = shipped.size() - at::dataOffsetFor(at::shippedCodeEnd);
    ASSERT_EQ(image.size(), place.dataStart + dataBytes);

    EXPECT_EQ(word(image, at::dataOffset), place.storedDataOffset);
    for (size_t i = 0; i < at::codeStart; ++i) {
        const bool storedOffset = i == at::dataOffset || i == at::dataOffset + 1;
        if (!storedOffset) {
            ASSERT_EQ(image[i], shipped[i]) << "at " << i;
        }
    }
    EXPECT_TRUE(std::equal(code.begin(), code.end(), image.begin() + at::codeStart));
    EXPECT_TRUE(std::all_of(image.begin() + place.codeEnd, image.begin() + place.dataStart,
                            [](uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::equal(shipped.end() - static_cast<std::ptrdiff_t>(dataBytes), shipped.end(),
                           image.begin() + place.dataStart));
    // The start-up comes first: the jump at the image's start lands on it.
    EXPECT_EQ(image[0], 0xE9);
    EXPECT_EQ(word(image, 1), at::codeStart - 3);
}

}  // namespace
