#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace codepage {

// The glyph that code page 437 shows for a character code, as the display adapter's ROM font
// draws it: control codes 1-31 and 127 are pictures, not controls. Codes 0 and 255 draw
// nothing and come out as a space.
char32_t cp437ToUnicode(uint8_t code);

// The same glyph encoded in UTF-8, ready to send to a terminal.
std::string_view cp437ToUtf8(uint8_t code);

// The code page 437 character that draws this Unicode character, if there is one.
std::optional<uint8_t> unicodeToCp437(char32_t c);

void appendUtf8(std::string& out, char32_t c);

}  // namespace codepage
