#pragma once
#include <cstdint>
#include <string_view>

namespace codepage {

// How a character of a Unicode text is written for a DOS program that reads code page 437:
// its own glyph where the code page has one, else a close look-alike (a dash for – and —,
// straight quotes for curly ones, the base letter for an accented letter the code page lacks,
// light lines for heavy or rounded box drawing), else '?'. Characters that take no room
// (zero-width spaces, combining marks, the byte order mark) give nothing.
//
// The result never holds 10, 13 or 26: a DOS text reader takes those as a line's end or the
// text's end, so the glyphs that live there (◙, ♪, →) are written as their nearest neighbours
// (◘, ♫, ►). Characters below 128 are not asked for: the caller copies them as they are.
struct TextGlyphs {
    uint8_t length = 0;  // 0 to 3
    char bytes[3] = {};
    std::string_view view() const { return {bytes, length}; }
};

TextGlyphs cp437ForText(char32_t c);

// The same for every character below `size`, as one table (index it by the character): a text
// of millions of characters asks for them one at a time.
struct TextGlyphTable {
    const TextGlyphs* glyphs;
    char32_t size;
};
TextGlyphTable cp437TextGlyphs();

}  // namespace codepage
