#include "machine/dos/text_form.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <bit>
#include <cstring>

namespace machine {

TextFormFinder::TextFormFinder(TextMapping asked) : asked_(asked) {}

bool TextFormFinder::encodingSettled() const {
    return asked_.encoding != TextEncoding::Auto || !validUtf8_;
}

bool TextFormFinder::linesSettled() const {
    return asked_.lines != LineEnds::Auto || crLf_;
}

bool TextFormFinder::settled() const {
    return encodingSettled() && linesSettled();
}

void TextFormFinder::feed(const uint8_t* bytes, size_t size) {
    if (!encodingSettled())
        checkUtf8(bytes, size);
    if (!linesSettled())
        checkLineEnds(bytes, size);
}

namespace {

// The range of the first continuation byte after a lead byte, and how many follow it; none for
// a byte that cannot start a sequence. The ranges keep out overlong forms, surrogates and
// characters beyond U+10FFFF.
struct Lead {
    uint8_t needed, low, high;
};

Lead leadOf(uint8_t b) {
    if (b >= 0xC2 && b <= 0xDF)
        return {1, 0x80, 0xBF};
    if (b >= 0xE0 && b <= 0xEF)
        return {2, static_cast<uint8_t>(b == 0xE0 ? 0xA0 : 0x80),
                static_cast<uint8_t>(b == 0xED ? 0x9F : 0xBF)};
    if (b >= 0xF0 && b <= 0xF4)
        return {3, static_cast<uint8_t>(b == 0xF0 ? 0x90 : 0x80),
                static_cast<uint8_t>(b == 0xF4 ? 0x8F : 0xBF)};
    return {0, 0, 0};
}

// Which byte of a word read from memory holds the first of the high bits set in `mask`.
unsigned firstFlaggedByte(uint64_t mask) {
    if constexpr (std::endian::native == std::endian::little)
        return static_cast<unsigned>(std::countr_zero(mask)) / 8;
    else
        return static_cast<unsigned>(std::countl_zero(mask)) / 8;
}

// Where the plain ASCII from `at` ends: most text is mostly that, so sixteen bytes at a time.
size_t asciiRunEnd(const uint8_t* bytes, size_t at, size_t size) {
    constexpr uint64_t highs = 0x8080808080808080ull;
    uint64_t a, b;
    while (at + 16 <= size) {
        std::memcpy(&a, bytes + at, 8);
        std::memcpy(&b, bytes + at + 8, 8);
        if (((a | b) & highs) != 0)
            break;
        at += 16;
    }
    while (at + 8 <= size) {
        std::memcpy(&a, bytes + at, 8);
        if ((a & highs) != 0)
            return at + firstFlaggedByte(a & highs);
        at += 8;
    }
    while (at < size && bytes[at] < 0x80)
        ++at;
    return at;
}

bool continues(uint8_t b) {
    return (b & 0xC0) == 0x80;
}

// The length of the two- or three-byte character at `at` whose continuation bytes may be any,
// as most are; 0 for any other.
size_t commonSequence(const uint8_t* bytes, size_t at, size_t size) {
    const uint8_t b = bytes[at];
    if (b >= 0xC2 && b <= 0xDF)
        return at + 1 < size && continues(bytes[at + 1]) ? 2 : 0;
    if (b >= 0xE1 && b <= 0xEF && b != 0xED)
        return at + 2 < size && continues(bytes[at + 1]) && continues(bytes[at + 2]) ? 3 : 0;
    return 0;
}

#if defined(__SSE2__)
// How much of `bytes`, from a character's start, is UTF-8 made only of characters of up to three
// bytes without a form that needs its value looked at (C0h and C1h, E0h and EDh, four-byte
// leads and what is never UTF-8 all stop it), sixteen bytes at a time: the sixteen bits of a
// block's high bits, and of its bits 6 and 5, say which bytes continue a character and which
// need to. It ends where a character begins, and says whether it saw a byte above 127.
size_t plainUtf8Run(const uint8_t* bytes, size_t size, bool& above127) {
    const __m128i fe = _mm_set1_epi8(static_cast<char>(0xFE));
    const __m128i c0 = _mm_set1_epi8(static_cast<char>(0xC0));
    const __m128i e0 = _mm_set1_epi8(static_cast<char>(0xE0));
    const __m128i ed = _mm_set1_epi8(static_cast<char>(0xED));
    size_t at = 0, lastStart = 0;
    unsigned needed = 0;  // bytes of the next block that continue a character begun before
    for (; at + 16 <= size; at += 16) {
        if (needed == 0)
            lastStart = at;
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
        const auto bit7 = static_cast<unsigned>(_mm_movemask_epi8(x));
        if (bit7 == 0 && needed == 0)
            continue;
        above127 = above127 || bit7 != 0;
        const __m128i x2 = _mm_add_epi8(x, x), x4 = _mm_add_epi8(x2, x2);
        const auto bit6 = static_cast<unsigned>(_mm_movemask_epi8(x2));
        const auto bit5 = static_cast<unsigned>(_mm_movemask_epi8(x4));
        const auto bit4 = static_cast<unsigned>(_mm_movemask_epi8(_mm_add_epi8(x4, x4)));
        const unsigned continuation = bit7 & ~bit6, lead = bit7 & bit6, lead3 = lead & bit5;
        const auto special =
            (lead3 & bit4) |
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(x, fe), c0))) |
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, e0))) |
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, ed)));
        const unsigned wanted = needed | lead << 1 | lead3 << 2;
        if (special != 0 || (wanted & 0xFFFF) != continuation)
            return lastStart;
        needed = wanted >> 16;
    }
    return needed == 0 ? at : lastStart;
}
#else
size_t plainUtf8Run(const uint8_t*, size_t, bool&) {
    return 0;  // the bytes are looked at one character at a time
}
#endif

}  // namespace

void TextFormFinder::checkUtf8(const uint8_t* bytes, size_t size) {
    size_t i = 0;
    // A sequence the last piece cut short goes on here.
    for (; needed_ > 0 && i < size; ++i, --needed_) {
        if (bytes[i] < low_ || bytes[i] > high_) {
            validUtf8_ = false;
            return;
        }
        low_ = 0x80, high_ = 0xBF;
    }
    for (;;) {
        i += plainUtf8Run(bytes + i, size - i, above127_);
        if ((i = asciiRunEnd(bytes, i, size)) == size)
            break;
        above127_ = true;
        if (const size_t length = commonSequence(bytes, i, size); length > 0) {
            i += length;
            continue;
        }
        const Lead lead = leadOf(bytes[i++]);
        if (lead.needed == 0) {
            validUtf8_ = false;
            return;
        }
        uint8_t low = lead.low, high = lead.high;
        uint8_t k = 0;
        for (; k < lead.needed && i < size; ++k, ++i) {
            if (bytes[i] < low || bytes[i] > high) {
                validUtf8_ = false;
                return;
            }
            low = 0x80, high = 0xBF;
        }
        if (k < lead.needed) {
            needed_ = static_cast<uint8_t>(lead.needed - k);
            low_ = low, high_ = high;
        }
    }
}

void TextFormFinder::checkLineEnds(const uint8_t* bytes, size_t size) {
    if (size == 0)
        return;
    if (!lineFeed_)
        lineFeed_ = std::memchr(bytes, '\n', size) != nullptr;
    if (lastWasCr_ && bytes[0] == '\n') {
        crLf_ = true;
        return;
    }
    // A CR LF is found by its CR, which a Unix file seldom has: the search runs on at full speed.
    const uint8_t* end = bytes + size;
    for (const uint8_t* at = bytes; at < end;) {
        const auto* cr = static_cast<const uint8_t*>(std::memchr(at, '\r', end - at));
        if (cr == nullptr)
            break;
        if (cr + 1 < end && cr[1] == '\n') {
            crLf_ = true;
            return;
        }
        at = cr + 1;
    }
    lastWasCr_ = end[-1] == '\r';
}

void TextFormFinder::takeLater(const TextFormFinder& later) {
    validUtf8_ = validUtf8_ && later.validUtf8_;
    above127_ = above127_ || later.above127_;
    lineFeed_ = lineFeed_ || later.lineFeed_;
    crLf_ = crLf_ || later.crLf_;
    needed_ = later.needed_;
}

TextForm TextFormFinder::form() const {
    TextForm f;
    // A sequence the file's end cut short is not UTF-8 either.
    const bool utf8 = validUtf8_ && needed_ == 0 && above127_;
    f.utf8 =
        asked_.encoding == TextEncoding::Utf8 || (asked_.encoding == TextEncoding::Auto && utf8);
    f.unixLines = asked_.lines == LineEnds::Auto && lineFeed_ && !crLf_;
    return f;
}

}  // namespace machine
