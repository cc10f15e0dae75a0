#include "tools/cp437.h"

#include "codepage/cp437.h"

#include <stdexcept>

namespace art {

namespace {
[[noreturn]] void malformed(size_t offset) {
    throw std::runtime_error("malformed UTF-8 at byte " + std::to_string(offset));
}
}  // namespace

// The screen's glyphs are the front end's; art keeps codes 0 and 255 apart from the space
// (which the front end draws for both), so that every code can be written and read back.
char32_t cp437ToUnicode(uint8_t code) {
    if (code == 0)
        return U'\0';
    if (code == 255)
        return U'\u00A0';
    return codepage::cp437ToUnicode(code);
}

std::optional<uint8_t> unicodeToCp437(char32_t codePoint) {
    if (codePoint == U'\0')
        return 0;
    return codepage::unicodeToCp437(codePoint);
}

std::u32string decodeUtf8(std::string_view text) {
    std::u32string out;
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<uint8_t>(text[i]);
        size_t extra = 0;
        char32_t cp = 0;
        if (lead < 0x80) {
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, cp = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, cp = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, cp = lead & 0x07;
        } else {
            malformed(i);
        }
        if (i + extra >= text.size())
            malformed(i);
        for (size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<uint8_t>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                malformed(i);
            cp = (cp << 6) | (next & 0x3F);
        }
        static constexpr char32_t smallest[] = {0, 0x80, 0x800, 0x10000};
        if (cp < smallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            malformed(i);
        out += cp;
        i += extra + 1;
    }
    return out;
}

std::string encodeUtf8(char32_t cp) {
    std::string out;
    codepage::appendUtf8(out, cp);
    return out;
}

}  // namespace art
