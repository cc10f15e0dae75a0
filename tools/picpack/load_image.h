#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "picshow/image_layout.h"
#include "tools/picpack/indexed_picture.h"
#include "tools/picpack/picture_data.h"

// The load image of the picture program: the bytes that a DOS executable carries after its own
// header, or that the virtual PC's build places in memory as they are. Its fixed parts sit at the
// offsets of picshow/image_layout.h; the stack and the picture data follow the display code
// wherever it ends.
namespace picpack {

// The display code of the shipped program is this long. The virtual PC runs no code from the
// image, so its build fills the room with zeros and the data stays where the shipped one is.
constexpr size_t shippedCodeBytes = picshow::layout::shippedCodeEnd - picshow::layout::codeStart;
// Longer code would push the data's offset past what one segment addresses.
constexpr size_t longestCode =
    0xFFFF - 15 - picshow::layout::stackBytes - picshow::layout::codeStart;

// shippedCodeBytes of zeros.
std::vector<uint8_t> placeholderCode();

// Where the parts after the display code go.
struct Placement {
    uint16_t codeEnd;           // the first byte after the code
    uint16_t stackStart;        // the next 16-byte boundary: the stack's segment starts here
    uint16_t dataStart;         // 512 bytes on
    uint16_t storedDataOffset;  // what the header holds: the code's end plus 512, not rounded
};
// Throws PackError for code longer than longestCode.
Placement placementFor(size_t codeBytes);

struct LoadImageParts {
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t depth = 8;
    Encoding encoding = Encoding::runLength;
    Palette palette{};
    std::span<const uint8_t> code;  // placed at 07A0h
    std::span<const uint8_t> data;  // the picture data as stored, up to the image's end
};

// The load image: the jump to the display code, the header, the palette, the messages, the
// working storage as the file holds it, the Hercules register tables, the code, the stack area
// and the data. Throws PackError for code that is too long.
std::vector<uint8_t> buildLoadImage(const LoadImageParts& parts);

// A load image read back, its data still coded.
struct LoadImageView {
    uint16_t storedDataOffset = 0;
    uint16_t dataStart = 0;  // the stored offset rounded up to 16, as the display code sets it
    uint16_t width = 0, height = 0, bytesPerLine = 0, depth = 0;
    Encoding encoding = Encoding::raw;
    Palette palette{};
    std::span<const uint8_t> data;
};

// Reads the header and the palette; throws PackError for an image too short for them.
LoadImageView readLoadImage(std::span<const uint8_t> image);

// The picture a load image shows, its data decoded as the display code decodes it. Throws
// PackError when the data ends early or, at depths 1 and 8, the header's line length is not
// that of the width; when `overran` is given it tells whether a run reached past the end of its
// line.
IndexedPicture decodeLoadImage(std::span<const uint8_t> image, bool* overran = nullptr);

}  // namespace picpack
