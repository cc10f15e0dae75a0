#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Code page 437, the character set of the text screen, and UTF-8, the character set of the
// files the tools read, so that art can be drawn in an ordinary editor.
namespace art {

// The glyph that a text screen shows for a character code, as a Unicode code point: 1 to 31
// and 127 are the PC's symbols, not control characters.
char32_t cp437ToUnicode(uint8_t code);
// The character code that shows a code point; none for a code point the PC cannot show.
std::optional<uint8_t> unicodeToCp437(char32_t codePoint);

// The code points of a UTF-8 text; throws std::runtime_error naming the byte offset of a
// malformed sequence.
std::u32string decodeUtf8(std::string_view text);
// The UTF-8 form of one code point.
std::string encodeUtf8(char32_t codePoint);

}  // namespace art
