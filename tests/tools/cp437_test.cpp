#include "tools/cp437.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

TEST(Cp437, EveryCodeHasItsOwnGlyphAndMapsBack) {
    for (int code = 0; code < 256; ++code) {
        const char32_t glyph = art::cp437ToUnicode(static_cast<uint8_t>(code));
        const auto back = art::unicodeToCp437(glyph);
        ASSERT_TRUE(back.has_value()) << code;
        EXPECT_EQ(*back, code);
        EXPECT_EQ(art::decodeUtf8(art::encodeUtf8(glyph)), std::u32string(1, glyph)) << code;
    }
}

TEST(Cp437, KnowsTheBlockAndSymbolGlyphs) {
    EXPECT_EQ(art::unicodeToCp437(U'░'), 176);
    EXPECT_EQ(art::unicodeToCp437(U'▓'), 178);
    EXPECT_EQ(art::unicodeToCp437(U'█'), 219);
    EXPECT_EQ(art::unicodeToCp437(U'▀'), 223);
    EXPECT_EQ(art::unicodeToCp437(U'☺'), 1);
    EXPECT_EQ(art::unicodeToCp437(U'⌂'), 127);
    EXPECT_EQ(art::unicodeToCp437(U'\u00A0'), 255);
}

TEST(Cp437, RefusesWhatTheScreenCannotShow) {
    EXPECT_FALSE(art::unicodeToCp437(U'\t').has_value());
    EXPECT_FALSE(art::unicodeToCp437(U'\u20AC').has_value());  // euro sign
    EXPECT_FALSE(art::unicodeToCp437(U'\u007F').has_value());  // DEL; 127 is the house
}

TEST(Utf8, DecodesOneToFourByteSequences) {
    EXPECT_EQ(art::decodeUtf8("a\xC3\xA9\xE2\x96\x88\xF0\x9F\x98\x80"),
              (std::u32string{U'a', U'é', U'█', U'\U0001F600'}));
}

TEST(Utf8, RejectsMalformedSequences) {
    const char* const malformed[] = {
        "\x80",              // continuation byte first
        "\xC3",              // cut short
        "\xE2\x96",          // cut short
        "\xE2\x28\x88",      // no continuation byte
        "\xC0\xAF",          // overlong
        "\xED\xA0\x80",      // surrogate
        "\xF8\x88\x80\x80",  // no such lead byte
    };
    for (const char* text : malformed) {
        EXPECT_THROW(art::decodeUtf8(text), std::runtime_error) << text;
    }
}

}  // namespace
