#include "tools/picpack/generated_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(GeneratedSource, HeaderDeclaresTheBytesAndTheirSizeInTheNamespace) {
    const std::vector<uint8_t> bytes = {0x00, 0xE9, 0xFF};
    const auto out = picpack::byteArraySources("picshow::picshowImage", "picshow_image.h", "a tool",
                                               "Three bytes.", bytes);
    EXPECT_TRUE(contains(out.header, "// Made by a tool; edit that instead.\n#pragma once\n"));
    EXPECT_TRUE(contains(out.header, "namespace picshow {\n"));
    EXPECT_TRUE(contains(out.header, "// Three bytes.\nconstexpr size_t picshowImageSize = 3;\n"));
    EXPECT_TRUE(contains(out.header, "extern const uint8_t picshowImage[picshowImageSize];\n"));
    EXPECT_TRUE(contains(out.source, "#include \"picshow_image.h\"\n"));
    EXPECT_TRUE(contains(out.source,
                         "const uint8_t picshowImage[picshowImageSize] = {\n"
                         "    0x00, 0xE9, 0xFF,\n};\n"));
    EXPECT_TRUE(contains(out.source, "}  // namespace picshow\n"));
}

TEST(GeneratedSource, TwelveBytesALineAndNoNamespaceWithoutOne) {
    const std::vector<uint8_t> bytes(13, 0x41);
    const auto out = picpack::byteArraySources("image", "image.h", "t", "d", bytes);
    EXPECT_FALSE(contains(out.header, "namespace"));
    EXPECT_FALSE(contains(out.source, "namespace"));
    EXPECT_TRUE(contains(out.source, "0x41,\n    0x41,\n};"));
    EXPECT_TRUE(contains(out.header, "constexpr size_t imageSize = 13;"));
}

}  // namespace
