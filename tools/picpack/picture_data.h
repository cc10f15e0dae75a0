#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "tools/picpack/indexed_picture.h"

// The picture data of a load image: the lines from the top down, each as the display code puts
// it into video memory.
namespace picpack {

enum class Encoding : uint16_t { raw = 0, runLength = 2 };

// What the header's bytes-per-line field holds: a decoded line at depths 1 and 8, and at depths
// 2 to 4 a plane line, which is what the display code takes there whatever the field says.
uint16_t bytesPerLineFor(int width, int depth);

// The (plane) lines of one picture line: a line of pixel bytes at depth 8; one line of bits at
// depth 1; at depths 2 to 4 one line of bits per plane, plane 0 (the index's lowest bit) first.
// In a line of bits the leftmost pixel is bit 7 and the bits past the picture's width are 0.
std::vector<std::vector<uint8_t>> dataLines(const IndexedPicture& picture, int y);

// The picture's data: every (plane) line in order, raw or each line run-length coded on its own.
std::vector<uint8_t> encodePictureData(const IndexedPicture& picture, Encoding encoding);

// The pixels that data of this shape decodes to, as the display code reads it; the palette is
// left as it is. Throws PackError when the data ends early, having taken memory only for the
// lines the data reached, whatever size the picture claims; when `overran` is given it tells
// whether a run reached past the end of its line.
void decodePictureData(std::span<const uint8_t> data, Encoding encoding, IndexedPicture& picture,
                       bool* overran = nullptr);

}  // namespace picpack
