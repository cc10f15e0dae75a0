#pragma once
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

// The lines a document's bytes make, written anew from the loader's rules (document_loader.h,
// runtime/text_file.h) for the fuzzers to compare with: a carriage return ends a line, and a
// line feed right after it belongs to that line end, while a line feed anywhere else is a
// character of the line; a Ctrl+Z ends the text; a line keeps its first 255 characters. The
// text after the last carriage return, if any, is the last line.
namespace fuzz {

inline std::vector<std::string> documentLines(std::string_view bytes) {
    constexpr size_t longestLine = 255;
    const std::string_view text = bytes.substr(0, bytes.find('\x1A'));
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = std::min(text.find('\r', at), text.size());
        lines.emplace_back(text.substr(at, std::min(end - at, longestLine)));
        at = end + 1;
        if (at < text.size() && text[at] == '\n')
            ++at;
    }
    return lines;
}

}  // namespace fuzz
