#include "tui/text/string_utils.h"

#include <algorithm>

#include "tui/input/case_converter.h"

namespace tui {

namespace {

rt::ShortString field(uint8_t width, char fill) {
    return rt::ShortString(width, fill);
}

// Copies text into result from 0-based position pos; the caller makes sure it fits.
void place(rt::ShortString& result, size_t pos, const rt::ShortString& text) {
    for (size_t i = 0; i < text.length(); ++i)
        result[pos + i] = text[i];
}

}  // namespace

rt::ShortString fitText(char side, const rt::ShortString& text, uint8_t width) {
    if (width == 0)
        return {};
    const uint8_t length = text.length();
    if (length < width)
        return justifyLeft(text, width, ' ');
    if (caseConverter->toUpper(side) == 'L')
        return text.substr(0, width - 1u) + cutMarker;
    return rt::ShortString(1, cutMarker) + text.substr(length - (width - 1u));
}

rt::ShortString justifyLeft(const rt::ShortString& text, uint8_t width, char fill) {
    if (text.length() > width)
        return text.substr(0, width);
    rt::ShortString result = field(width, fill);
    place(result, 0, text);
    return result;
}

rt::ShortString justifyRight(const rt::ShortString& text, uint8_t width, char fill) {
    if (text.length() > width)
        return text.substr(0, width);
    rt::ShortString result = field(width, fill);
    place(result, width - text.length(), text);
    return result;
}

rt::ShortString justifyCentre(const rt::ShortString& text, uint8_t width, char fill) {
    // Cut like the other two, so that every justified text fills its field exactly.
    if (text.length() > width)
        return text.substr(0, width);
    rt::ShortString result = field(width, fill);
    place(result, (width - text.length()) / 2u, text);
    return result;
}

rt::ShortString lowerCase(const rt::ShortString& text) {
    rt::ShortString result = text;
    for (size_t i = 0; i < result.length(); ++i)
        result[i] = caseConverter->toLower(result[i]);
    return result;
}

rt::ShortString properCase(const rt::ShortString& text) {
    rt::ShortString result = lowerCase(text);
    bool wordStart = true;
    for (size_t i = 0; i < result.length(); ++i) {
        if (wordStart && caseConverter->isLowerLetter(result.byteAt(i))) {
            result[i] = caseConverter->toUpper(result[i]);
            wordStart = false;
        } else if (!wordStart && result[i] == ' ') {
            wordStart = true;
        }
    }
    return result;
}

rt::ShortString intToText(int32_t value) {
    // Widened so that the smallest value has a magnitude too.
    int64_t magnitude = value < 0 ? -static_cast<int64_t>(value) : value;
    char digits[12];
    size_t n = 0;
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    rt::ShortString result;
    if (value < 0)
        result += '-';
    while (n > 0)
        result += digits[--n];
    return result;
}

namespace {

// The file name after the directory part: everything after the last '\' or ':'.
rt::ShortString fileNamePart(const rt::ShortString& path) {
    size_t start = 0;
    for (size_t i = 0; i < path.length(); ++i) {
        if (path[i] == '\\' || path[i] == ':')
            start = i + 1;
    }
    return path.substr(start);
}

size_t firstDot(const rt::ShortString& name) {
    size_t i = 0;
    while (i < name.length() && name[i] != '.')
        ++i;
    return i;
}

}  // namespace

rt::ShortString extractBaseName(const rt::ShortString& path) {
    const rt::ShortString name = fileNamePart(path);
    return name.substr(0, std::min<size_t>(firstDot(name), 8));
}

rt::ShortString extractExtension(const rt::ShortString& path) {
    const rt::ShortString name = fileNamePart(path);
    const rt::ShortString extension = name.substr(firstDot(name), 4);  // dot included
    if (extension.length() <= 1)
        return extension;
    return extension.substr(1);
}

}  // namespace tui
