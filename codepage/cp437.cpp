#include "codepage/cp437.h"

#include <array>
#include <unordered_map>

namespace codepage {

namespace {

// Row by row, sixteen codes each.
constexpr std::u32string_view glyphs =
    U" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼"
    U"►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
    U" !\"#$%&'()*+,-./"
    U"0123456789:;<=>?"
    U"@ABCDEFGHIJKLMNO"
    U"PQRSTUVWXYZ[\\]^_"
    U"`abcdefghijklmno"
    U"pqrstuvwxyz{|}~⌂"
    U"ÇüéâäàåçêëèïîìÄÅ"
    U"ÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
    U"áíóúñÑªº¿⌐¬½¼¡«»"
    U"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
    U"└┴┬├─┼╞╟╚╔╩╦╠═╬╧"
    U"╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    U"αßΓπΣσµτΦΘΩδ∞φε∩"
    U"≡±≥≤⌠⌡÷≈°∙·√ⁿ²■ ";
static_assert(glyphs.size() == 256);

struct Utf8Table {
    std::array<std::string, 256> text;
    Utf8Table() {
        for (int code = 0; code < 256; ++code)
            appendUtf8(text[code], glyphs[code]);
    }
};

const Utf8Table& utf8Table() {
    static const Utf8Table table;
    return table;
}

// Characters that look the same as a code page 437 glyph and that a terminal or a paste may
// send instead of it.
struct Alias {
    char32_t unicode;
    uint8_t code;
};
constexpr std::array<Alias, 8> aliases{{
    {U'\u00A0', 255},  // no-break space
    {U'\u03B2', 225},  // Greek beta for sharp s
    {U'\u00B5', 230},  // micro sign
    {U'\u03BC', 230},  // Greek mu
    {U'\u2205', 237},  // empty set for phi
    {U'\u03F5', 238},  // lunate epsilon
    {U'\u2211', 228},  // summation for Sigma
    {U'\u2126', 234},  // ohm sign for Omega
}};

const std::unordered_map<char32_t, uint8_t>& reverseTable() {
    static const auto table = [] {
        std::unordered_map<char32_t, uint8_t> t;
        for (const Alias& a : aliases)
            t[a.unicode] = a.code;
        // Codes 0 and 255 both look like a space; a typed space is code 32.
        for (int code = 1; code < 255; ++code)
            t[glyphs[code]] = static_cast<uint8_t>(code);
        return t;
    }();
    return table;
}

}  // namespace

char32_t cp437ToUnicode(uint8_t code) {
    return glyphs[code];
}

std::string_view cp437ToUtf8(uint8_t code) {
    return utf8Table().text[code];
}

std::optional<uint8_t> unicodeToCp437(char32_t c) {
    const auto& table = reverseTable();
    const auto it = table.find(c);
    if (it == table.end())
        return std::nullopt;
    return it->second;
}

void appendUtf8(std::string& out, char32_t c) {
    const auto u = static_cast<uint32_t>(c);
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (u >> 18));
        out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

}  // namespace codepage
