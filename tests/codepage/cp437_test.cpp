#include "codepage/cp437.h"

#include <gtest/gtest.h>

namespace {

using codepage::cp437ToUnicode;
using codepage::cp437ToUtf8;
using codepage::unicodeToCp437;

TEST(Cp437, ShowsTheRomFontsGlyphs) {
    const std::u32string controls = U" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼";
    for (int code = 0; code < 32; ++code)
        EXPECT_EQ(cp437ToUnicode(static_cast<uint8_t>(code)), controls[code]) << code;
    for (int code = 32; code < 127; ++code)
        EXPECT_EQ(cp437ToUnicode(static_cast<uint8_t>(code)), static_cast<char32_t>(code));
    const struct {
        uint8_t code;
        char32_t glyph;
    } samples[] = {{127, U'⌂'}, {128, U'Ç'}, {158, U'₧'}, {176, U'░'}, {179, U'│'},
                   {196, U'─'}, {201, U'╔'}, {219, U'█'}, {224, U'α'}, {225, U'ß'},
                   {227, U'π'}, {240, U'≡'}, {251, U'√'}, {254, U'■'}, {255, U' '}};
    for (const auto& s : samples)
        EXPECT_EQ(cp437ToUnicode(s.code), s.glyph) << int(s.code);
}

TEST(Cp437, EncodesUtf8) {
    EXPECT_EQ(cp437ToUtf8('A'), "A");
    EXPECT_EQ(cp437ToUtf8(0x82), "\xC3\xA9");      // é
    EXPECT_EQ(cp437ToUtf8(0xC9), "\xE2\x95\x94");  // ╔
    EXPECT_EQ(cp437ToUtf8(0), " ");
    std::string wide;
    codepage::appendUtf8(wide, U'\U0001F600');
    EXPECT_EQ(wide, "\xF0\x9F\x98\x80");
}

TEST(Cp437, MapsEveryGlyphBack) {
    for (int code = 1; code < 255; ++code) {
        const auto back = unicodeToCp437(cp437ToUnicode(static_cast<uint8_t>(code)));
        ASSERT_TRUE(back.has_value()) << code;
        EXPECT_EQ(*back, code);
    }
    EXPECT_EQ(unicodeToCp437(U'β'), 225);
    EXPECT_EQ(unicodeToCp437(U'\u00A0'), 255);
    EXPECT_FALSE(unicodeToCp437(U'€').has_value());
}

}  // namespace
