#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace picpack {

// The most memory libpng may take for one chunk (text, a colour profile, a chunk it does not
// know), compressed or not: far more than any picture's own chunks need, and little enough that
// a file claiming gigabytes in a chunk is refused before libpng reserves them.
constexpr size_t largestPngChunk = 8u << 20;

// Walks the file's chunks first, refusing one that claims more bytes than follow it or more than
// largestPngChunk (the picture's data may be longer). Then reads the whole PNG file through
// libpng under these limits (the picture's size and
// largestPngChunk), one row at a time and keeping nothing, so that a file that breaks them is
// refused before anything reads it in full. Throws PackError, in libpng's words, when it does or
// when libpng cannot read it; a picture too large gets the sizes in words of our own.
void checkPngLimits(std::span<const uint8_t> file, uint32_t widest, uint32_t tallest);

}  // namespace picpack
