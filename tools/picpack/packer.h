#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tools/picpack/indexed_picture.h"
#include "tools/picpack/load_image.h"
#include "tools/picpack/picture_data.h"

// From a picture to the picture program's load image.
namespace picpack {

// A line wider than any screen is decoded and clipped by the display code; 2048 pixels keeps
// even a badly coded line of bytes (two bytes a pixel) far inside the one segment the display
// code reads a line from.
constexpr int widestPicture = 2048;
// No mode shows more lines than the VGA's 480, and the display code decodes no line beyond the
// screen's last.
constexpr int tallestPicture = 480;
// The whole image must load below the display memory on a PC of 640 KB beside DOS, its drivers
// and the program's environment.
constexpr size_t largestLoadImage = 512 * 1024;

struct PackOptions {
    int depth = 8;
    Encoding encoding = Encoding::runLength;
    float dither = 1.0f;  // for packPng's colour reduction
    std::vector<uint8_t> code = placeholderCode();
    // Run-length data made exactly this long by coding bytes as runs of one.
    std::optional<size_t> dataSize;
};

struct Packed {
    std::vector<uint8_t> image;
    IndexedPicture picture;          // what the image shows
    Placement placement{};           // where the stack and the data went
    size_t codedDataBytes = 0;       // the picture data before any padding
    size_t dataBytes = 0;            // the picture data as stored
    std::vector<std::string> notes;  // parts of the picture that no display mode shows
};

// The load image of a picture already in palette indices below 2^depth (options.depth is not
// used). Throws PackError for a depth, a size or a padding the format or the display cannot
// take. Before it returns, the image is decoded again and compared with the picture.
Packed packPicture(const IndexedPicture& picture, const PackOptions& options);

// The load image of a PNG file, its colours reduced for options.depth (colour_reduction.h).
Packed packPng(std::span<const uint8_t> pngFile, const PackOptions& options);

// What no display mode shows of a picture this size at this depth, in words; empty when all of
// it shows on some adapter.
std::vector<std::string> unseenParts(int width, int height, int depth);

}  // namespace picpack
