#include "machine/dos/text_form.h"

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

void TextFormFinder::checkUtf8(const uint8_t* bytes, size_t size) {
    size_t i = 0;
    while (i < size) {
        if (needed_ == 0) {
            // Plain ASCII eight bytes at a time: most text is mostly that.
            uint64_t word;
            while (i + 8 <= size) {
                std::memcpy(&word, bytes + i, 8);
                if ((word & 0x8080808080808080ull) != 0)
                    break;
                i += 8;
            }
            if (i == size)
                return;
            const uint8_t b = bytes[i++];
            if (b < 0x80)
                continue;
            above127_ = true;
            low_ = 0x80, high_ = 0xBF;
            if (b >= 0xC2 && b <= 0xDF) {
                needed_ = 1;
            } else if (b >= 0xE0 && b <= 0xEF) {
                needed_ = 2;
                if (b == 0xE0)
                    low_ = 0xA0;
                if (b == 0xED)
                    high_ = 0x9F;
            } else if (b >= 0xF0 && b <= 0xF4) {
                needed_ = 3;
                if (b == 0xF0)
                    low_ = 0x90;
                if (b == 0xF4)
                    high_ = 0x8F;
            } else {
                validUtf8_ = false;
                return;
            }
            continue;
        }
        const uint8_t b = bytes[i++];
        if (b < low_ || b > high_) {
            validUtf8_ = false;
            return;
        }
        low_ = 0x80, high_ = 0xBF;
        --needed_;
    }
}

void TextFormFinder::checkLineEnds(const uint8_t* bytes, size_t size) {
    if (size == 0)
        return;
    const uint8_t* end = bytes + size;
    for (const uint8_t* at = bytes; at < end;) {
        const auto* lf = static_cast<const uint8_t*>(std::memchr(at, '\n', end - at));
        if (lf == nullptr)
            break;
        lineFeed_ = true;
        if (lf == bytes ? lastWasCr_ : lf[-1] == '\r') {
            crLf_ = true;
            return;
        }
        at = lf + 1;
    }
    lastWasCr_ = end[-1] == '\r';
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
