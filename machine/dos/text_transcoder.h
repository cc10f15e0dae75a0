#pragma once
#include <cstddef>
#include <cstdint>

#include "machine/dos/text_form.h"

namespace machine {

// A place in a mapped text where a character of the source begins: its source offset, its
// offset in the mapped text, and what a tab there needs to know.
struct TextPoint {
    uint64_t source = 0;
    uint64_t output = 0;
    uint32_t column = 0;   // in the line, counted in the mapped text's characters
    bool afterCr = false;  // a line feed here ends no line of its own
};

// The most a source byte becomes: a tab at the start of a tab stop.
constexpr size_t mostOutputPerByte = 8;

// Maps the whole characters of `source` (`size` bytes, from point.source on) into `out`, which
// has room for mostOutputPerByte * size bytes, and moves `point` past them: UTF-8 into code
// page 437 (what is not UTF-8 becomes '?'), line feeds into CR LF, tabs into spaces up to the
// next multiple of 8, as `form` says. A UTF-8 sequence cut by the end of the bytes is left for
// the next call, unless the file ends there. Gives the bytes written.
size_t transcodeText(const TextForm& form, TextPoint& point, const uint8_t* source, size_t size,
                     bool fileEnds, uint8_t* out);

}  // namespace machine
