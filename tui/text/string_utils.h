#pragma once
#include <cstdint>

#include "runtime/short_string.h"

namespace tui {

// Stands in for the part of a text that fitText had to cut away.
constexpr char cutMarker = 26;

// Exactly `width` characters: a shorter text padded with spaces; a text of `width` or more
// characters cut, with cutMarker in place of what was lost. Side 'L' (or 'l') keeps the start
// of the text, any other side keeps its end.
rt::ShortString fitText(char side, const rt::ShortString& text, uint8_t width);

// Texts placed in a field of `width` fill characters. A text longer than the field is cut to
// its first `width` characters by all three.
rt::ShortString justifyLeft(const rt::ShortString& text, uint8_t width, char fill);
rt::ShortString justifyRight(const rt::ShortString& text, uint8_t width, char fill);
// An odd surplus puts the extra fill character on the right.
rt::ShortString justifyCentre(const rt::ShortString& text, uint8_t width, char fill);

// Through caseConverter, whatever conversions it holds.
rt::ShortString lowerCase(const rt::ShortString& text);
// Lower case, then the first lower-case letter of each space-separated word raised.
rt::ShortString properCase(const rt::ShortString& text);

// Decimal digits, "-" in front of a negative value.
rt::ShortString intToText(int32_t value);

// The parts of a DOS path: after the last '\' or ':', the name runs to the first '.'.
// The name, at most 8 characters.
rt::ShortString extractBaseName(const rt::ShortString& path);
// The extension without its dot, at most 3 characters; a name ending in a lone dot gives ".",
// a name without a dot the empty text.
rt::ShortString extractExtension(const rt::ShortString& path);

}  // namespace tui
