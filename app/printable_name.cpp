#include "app/printable_name.h"

#include <cstdint>

namespace app {

namespace {

bool continuation(uint8_t b) {
    return (b & 0xC0) == 0x80;
}

// How long the UTF-8 character at `at` is, 0 when it is not one (a stray byte, an overlong
// form, a surrogate, past U+10FFFF, cut short).
size_t characterLength(std::string_view text, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[at + i]); };
    const uint8_t lead = byte(0);
    size_t length = 0;
    uint8_t lowest = 0x80, highest = 0xBF;  // what the second byte may be
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        lowest = lead == 0xE0 ? 0xA0 : 0x80;
        highest = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        lowest = lead == 0xF0 ? 0x90 : 0x80;
        highest = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (at + length > text.size() || byte(1) < lowest || byte(1) > highest)
        return 0;
    for (size_t i = 2; i < length; ++i)
        if (!continuation(byte(i)))
            return 0;
    return length;
}

bool control(std::string_view character) {
    const auto lead = static_cast<uint8_t>(character[0]);
    if (character.size() == 1)
        return lead < 0x20 || lead == 0x7F;
    return lead == 0xC2 && static_cast<uint8_t>(character[1]) < 0xA0;  // U+0080 to U+009F
}

void appendEscaped(std::string& out, std::string_view bytes) {
    constexpr char digits[] = "0123456789abcdef";
    for (const char c : bytes) {
        const auto b = static_cast<uint8_t>(c);
        out += "\\x";
        out += digits[b >> 4];
        out += digits[b & 0x0F];
    }
}

}  // namespace

std::string printable(std::string_view text) {
    std::string out;
    for (size_t at = 0; at < text.size();) {
        const size_t length = characterLength(text, at);
        const std::string_view character = text.substr(at, length == 0 ? 1 : length);
        if (length == 0 || control(character))
            appendEscaped(out, character);
        else
            out += character;
        at += character.size();
    }
    return out;
}

}  // namespace app
