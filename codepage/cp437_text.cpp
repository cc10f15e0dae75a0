#include "codepage/cp437_text.h"

#include <array>
#include <memory>

#include "codepage/cp437.h"

namespace codepage {

namespace {

constexpr char32_t tableEnd = 0x10000;  // characters beyond the basic plane are all '?'

// Base letters of U+00C0 to U+024F, by their decomposition ('?' where there is none); letters
// the code page has are found before this is asked.
constexpr std::u32string_view latinBases =
    U"AAAAAA?CEEEEIIIIDNOOOOO?OUUUUY??aaaaaa?ceeeeiiiidnooooo?ouuuuy?y"
    U"AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi??JjKkkLlLlLlL"
    U"lLlNnNnNnn??OoOoOo??RrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs"
    U"????????????????????????????????Oo?????????????Uu???????????????"
    U"?????????????AaIiOoUuUuUuUuUu?AaAa????GgKkOoOo??j???Gg??NnAa????"
    U"AaAaEeEeIiIiOoOoRrRrUuUuSsTt??Hh??????AaEeOoOoOoOoYy????????????"
    U"????????????????";
static_assert(latinBases.size() == 0x250 - 0xC0);

// U+2500 to U+257F: each line drawing as the code page's glyph with the same arms, heavy,
// dashed and rounded lines drawn light; diagonals as slashes.
constexpr std::u32string_view boxDrawing =
    U"──││──││──││┌┌┌┌┐┐┐┐└└└└┘┘┘┘├├├├├├├├┤┤┤┤┤┤┤┤┬┬┬┬┬┬┬┬┴┴┴┴┴┴┴┴"
    U"┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼──││═║╒╓╔╕╖╗╘╙╚╛╜╝╞╟╠╡╢╣╤╥╦╧╨╩╪╫╬┌┐┘└/\\X─│─│─│─│─│─│";
static_assert(boxDrawing.size() == 0x80);

// U+2580 to U+259F: eighths and quadrants as the half or full block nearest in look.
constexpr std::u32string_view blockElements = U"▀__▄▄▄▄██████▌▌▌▐░▒▓▀▐▄▄▀█▒██▀▒█";
static_assert(blockElements.size() == 0x20);

struct LookAlike {
    char32_t from, to;  // `to` a glyph of the code page, or a character below 128
};
constexpr LookAlike lookAlikes[] = {
    {U'\u2010', '-'},
    {U'\u2011', '-'},
    {U'\u2012', '-'},
    {U'\u2013', '-'},
    {U'\u2014', '-'},
    {U'\u2015', '-'},
    {U'\u2212', '-'},
    {U'\u2043', '-'},
    {U'\u2018', '\''},
    {U'\u2019', '\''},
    {U'\u201A', ','},
    {U'\u201B', '\''},
    {U'\u2032', '\''},
    {U'\u201C', '"'},
    {U'\u201D', '"'},
    {U'\u201E', '"'},
    {U'\u201F', '"'},
    {U'\u2033', '"'},
    {U'\u2039', '<'},
    {U'\u203A', '>'},
    {U'\u00D7', 'x'},
    {U'\u2715', 'x'},
    {U'\u2717', 'x'},
    {U'\u2718', 'x'},
    {U'\u2713', U'√'},
    {U'\u2714', U'√'},
    {U'\u25CF', U'•'},
    {U'\u2023', U'►'},
    {U'\u25B8', U'►'},
    {U'\u25B6', U'►'},
    {U'\u25C0', U'◄'},
    {U'\u25C2', U'◄'},
    {U'\u00A6', '|'},
    // The glyphs at 10, 13 and 26 as their neighbours.
    {U'\u25D9', U'◘'},
    {U'\u266A', U'♫'},
    {U'\u2192', U'►'},
};

struct Spelled {
    char32_t from;
    const char* text;  // up to three characters below 128
};
constexpr Spelled spelled[] = {
    {U'\u2026', "..."}, {U'\u00A9', "(c)"}, {U'\u00AE', "(R)"}, {U'\u2122', "TM"},
    {U'\u0152', "OE"},  {U'\u0153', "oe"},  {U'\u20AC', "EUR"},
};

// Characters that take no room: zero-width spaces and joiners, the byte order mark, the soft
// hyphen, variation selectors and combining marks (an accent after its letter).
bool takesNoRoom(char32_t c) {
    return c == U'\u00AD' || (c >= U'\u200B' && c <= U'\u200F') || c == U'\u2060' ||
           c == U'\uFEFF' || (c >= U'\uFE00' && c <= U'\uFE0F') ||
           (c >= U'\u0300' && c <= U'\u036F');
}

bool isSpace(char32_t c) {
    return (c >= U'\u2000' && c <= U'\u200A') || c == U'\u202F' || c == U'\u205F' || c == U'\u3000';
}

TextGlyphs glyph(char32_t c) {
    TextGlyphs g;
    if (c < 0x80) {
        g.bytes[0] = static_cast<char>(c);
    } else {
        g.bytes[0] = static_cast<char>(unicodeToCp437(c).value_or('?'));
    }
    g.length = 1;
    return g;
}

TextGlyphs lookAlike(char32_t c) {
    if (takesNoRoom(c))
        return {};
    if (isSpace(c))
        return glyph(' ');
    if (c >= 0xC0 && c < 0x250)
        return glyph(latinBases[c - 0xC0]);
    if (c >= 0x2500 && c < 0x2580)
        return glyph(boxDrawing[c - 0x2500]);
    if (c >= 0x2580 && c < 0x25A0)
        return glyph(blockElements[c - 0x2580]);
    for (const LookAlike& l : lookAlikes)
        if (l.from == c)
            return glyph(l.to);
    for (const Spelled& s : spelled) {
        if (s.from == c) {
            TextGlyphs g;
            for (; s.text[g.length] != 0; ++g.length)
                g.bytes[g.length] = s.text[g.length];
            return g;
        }
    }
    return glyph('?');
}

bool endsText(uint8_t code) {
    return code == 10 || code == 13 || code == 26;
}

// Every character of the basic plane worked out once: a text of millions of characters asks
// for them one at a time.
struct TextTable {
    std::array<TextGlyphs, tableEnd> glyphs;
    TextTable() {
        for (char32_t c = 0x80; c < tableEnd; ++c) {
            const std::optional<uint8_t> own = unicodeToCp437(c);
            glyphs[c] = own && !endsText(*own) ? glyph(c) : lookAlike(c);
        }
    }
};

const TextTable& textTable() {
    static const auto table = std::make_unique<TextTable>();
    return *table;
}

}  // namespace

TextGlyphTable cp437TextGlyphs() {
    return {textTable().glyphs.data(), tableEnd};
}

TextGlyphs cp437ForText(char32_t c) {
    if (c >= tableEnd)
        return glyph('?');
    return textTable().glyphs[c];
}

}  // namespace codepage
