#pragma once
#include <cstddef>
#include <cstdint>

#include "machine/core/config.h"

namespace machine {

// How one file's text is shown, once its mapping is decided.
struct TextForm {
    bool utf8 = false;       // decoded from UTF-8 into code page 437
    bool unixLines = false;  // each line feed written as CR LF
    // A file that is neither DOS text as it stands keeps its tabs only as the PC's character.
    bool expandsTabs() const { return utf8 || unixLines; }
    bool asItIs() const { return !utf8 && !unixLines; }
};

// Decides a file's form from its bytes, fed in pieces in order: the auto parts of the mapping
// look at the whole file, but a look stops counting once nothing further can change the answer
// (a byte that is not UTF-8 and a CR LF settle both).
class TextFormFinder {
  public:
    explicit TextFormFinder(TextMapping asked);

    void feed(const uint8_t* bytes, size_t size);
    // Nothing that follows can change the form.
    bool settled() const;
    // Whether the form may still turn out to decode UTF-8, or to write line feeds as CR LF: a
    // byte above 127, or a line feed, may yet not be shown as it is.
    bool mayDecodeUtf8() const {
        return asked_.encoding == TextEncoding::Utf8 ||
               (asked_.encoding == TextEncoding::Auto && validUtf8_);
    }
    bool mayMapLineFeeds() const { return asked_.lines != LineEnds::Dos && !crLf_; }
    // The form, once the whole file (or as much as settled it) was fed.
    TextForm form() const;

    // A look in parts, each with a finder of its own: a part after the first starts after the
    // byte before it, and skips the continuation bytes of a sequence that the part before it
    // began; that part's finder takes them as the bytes it still needs.
    void startAfter(uint8_t previous) { lastWasCr_ = previous == '\r'; }
    uint8_t bytesStillNeeded() const { return needed_; }
    // What a later part found, taken into this one, the first part's.
    void takeLater(const TextFormFinder& later);

  private:
    void checkUtf8(const uint8_t* bytes, size_t size);
    void checkLineEnds(const uint8_t* bytes, size_t size);
    bool encodingSettled() const;
    bool linesSettled() const;

    TextMapping asked_;
    bool validUtf8_ = true;
    bool above127_ = false;
    bool lineFeed_ = false;
    bool crLf_ = false;
    bool lastWasCr_ = false;
    // A UTF-8 sequence cut by the end of a piece: the continuation bytes it still needs, and
    // the range the first of them must fall in (overlong forms and surrogates are not UTF-8).
    uint8_t needed_ = 0;
    uint8_t low_ = 0x80, high_ = 0xBF;
};

}  // namespace machine
