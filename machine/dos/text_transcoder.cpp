#include "machine/dos/text_transcoder.h"

#include <bit>
#include <cstring>

#include "codepage/cp437_text.h"

namespace machine {

namespace {

constexpr uint8_t tab = 9, lineFeed = 10, carriageReturn = 13;
constexpr uint8_t replacement = '?';

// Bytes that map to themselves wherever they are: printable ASCII. Eight at a time: a byte's
// low seven bits plus 60h carry into its high bit when it is 20h or more, and no further.
bool plain(uint8_t b) {
    return b >= 0x20 && b < 0x80;
}

uint64_t notPlainMask(uint64_t word) {
    constexpr uint64_t lows = 0x7F7F7F7F7F7F7F7Full, highs = 0x8080808080808080ull;
    const uint64_t atLeast20h = (word & lows) + 0x6060606060606060ull;
    return ~(atLeast20h & ~word) & highs;
}

// Which byte of a word read from memory holds the lowest of the high bits set in `mask`.
unsigned firstFlaggedByte(uint64_t mask) {
    if constexpr (std::endian::native == std::endian::little)
        return static_cast<unsigned>(std::countr_zero(mask)) / 8;
    else
        return static_cast<unsigned>(std::countl_zero(mask)) / 8;
}

// Copies the run of plain bytes from `at` to `out` as it finds it, a word at a time; gives
// where the run ends. A word is stored whole, its bytes past the run too: `out` has room for
// far more than the run, and what comes next is written over them.
const uint8_t* copyPlainRun(const uint8_t* at, const uint8_t* end, uint8_t*& out) {
    uint64_t word;
    while (end - at >= 8) {
        std::memcpy(&word, at, 8);
        std::memcpy(out, &word, 8);
        if (const uint64_t mask = notPlainMask(word); mask != 0) {
            const auto plainBytes = static_cast<size_t>(firstFlaggedByte(mask));
            out += plainBytes;
            return at + plainBytes;
        }
        out += 8;
        at += 8;
    }
    while (at < end && plain(*at))
        *out++ = *at++;
    return at;
}

// One UTF-8 character at `at`: its code and length, or length 0 when the bytes there are not
// UTF-8 (then `bad` bytes, the longest start of a sequence that was still valid, make one '?'),
// or `cut` when the sequence may go on beyond `end`.
struct Decoded {
    char32_t code = 0;
    uint8_t length = 0;
    uint8_t bad = 1;
    bool cut = false;
};

bool continues(uint8_t b) {
    return (b & 0xC0) == 0x80;
}

// The two- and three-byte characters whose continuation bytes may be any, as most are, decoded
// at once: their length, or 0 for any other bytes.
uint8_t commonSequence(const uint8_t* at, const uint8_t* end, char32_t& code) {
    const uint8_t b = at[0];
    if (b >= 0xC2 && b <= 0xDF && end - at >= 2 && continues(at[1])) {
        code = static_cast<char32_t>((b & 0x1F) << 6 | (at[1] & 0x3F));
        return 2;
    }
    if (b >= 0xE1 && b <= 0xEF && b != 0xED && end - at >= 3 && continues(at[1]) &&
        continues(at[2])) {
        code = static_cast<char32_t>((b & 0x0F) << 12 | (at[1] & 0x3F) << 6 | (at[2] & 0x3F));
        return 3;
    }
    return 0;
}

Decoded decodeUtf8(const uint8_t* at, const uint8_t* end) {
    Decoded d;
    const uint8_t b = *at;
    uint8_t needed = 0;
    uint8_t low = 0x80, high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        needed = 1;
        d.code = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        needed = 2;
        d.code = b & 0x0F;
        low = b == 0xE0 ? 0xA0 : 0x80;
        high = b == 0xED ? 0x9F : 0xBF;
    } else if (b >= 0xF0 && b <= 0xF4) {
        needed = 3;
        d.code = b & 0x07;
        low = b == 0xF0 ? 0x90 : 0x80;
        high = b == 0xF4 ? 0x8F : 0xBF;
    } else {
        return d;
    }
    for (uint8_t k = 1; k <= needed; ++k) {
        if (at + k == end) {
            d.cut = true;
            d.bad = k;
            return d;
        }
        const uint8_t c = at[k];
        if (c < low || c > high) {
            d.bad = k;
            return d;
        }
        low = 0x80, high = 0xBF;
        d.code = (d.code << 6) | (c & 0x3F);
    }
    d.length = static_cast<uint8_t>(needed + 1);
    return d;
}

}  // namespace

size_t transcodeText(const TextForm& form, TextPoint& point, const uint8_t* source, size_t size,
                     bool fileEnds, uint8_t* out) {
    const bool tabs = form.expandsTabs();
    const codepage::TextGlyphTable glyphs = codepage::cp437TextGlyphs();
    const uint8_t* at = source;
    const uint8_t* const end = source + size;
    uint8_t* o = out;
    uint32_t column = point.column;
    bool afterCr = point.afterCr;
    while (at < end) {
        // Most of a text is copied as it is.
        if (const uint8_t* run = copyPlainRun(at, end, o); run != at) {
            column += static_cast<uint32_t>(run - at);
            afterCr = false;
            at = run;
            if (at == end)
                break;
        }
        const uint8_t b = *at;
        if (b >= 0x80 && form.utf8) {
            char32_t code = 0;
            uint8_t length = commonSequence(at, end, code);
            if (length == 0) {
                const Decoded d = decodeUtf8(at, end);
                if (d.cut && !fileEnds)
                    break;
                code = d.code;
                length = d.length;
                if (length == 0) {
                    *o++ = replacement;
                    ++column;
                    at += d.bad;
                    afterCr = false;
                    continue;
                }
            }
            const codepage::TextGlyphs g =
                code < glyphs.size ? glyphs.glyphs[code] : codepage::cp437ForText(code);
            std::memcpy(o, g.bytes, sizeof g.bytes);  // the room for the bytes it takes
            o += g.length;
            column += g.length;
            at += length;
            afterCr = false;
            continue;
        }
        ++at;
        if (b == tab && tabs) {
            const uint32_t spaces = 8 - column % 8;
            for (uint32_t k = 0; k < spaces; ++k)
                *o++ = ' ';
            column += spaces;
        } else if (b == lineFeed && form.unixLines) {
            *o++ = carriageReturn;
            *o++ = lineFeed;
            column = 0;
        } else {
            *o++ = b;
            if (b == carriageReturn || (b == lineFeed && afterCr)) {
                column = 0;
            } else {
                ++column;
            }
        }
        afterCr = b == carriageReturn;
    }
    point.source += static_cast<uint64_t>(at - source);
    point.output += static_cast<uint64_t>(o - out);
    point.column = column;
    point.afterCr = afterCr;
    return static_cast<size_t>(o - out);
}

}  // namespace machine
