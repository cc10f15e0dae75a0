#include "tools/picpack/packer.h"

#include <stdexcept>

#include "tools/picpack/colour_reduction.h"
#include "tools/picpack/pack_error.h"
#include "tools/picpack/png_file.h"
#include "tools/picpack/run_length.h"

namespace picpack {

namespace {

void checkPicture(const IndexedPicture& picture) {
    if (!isColourDepth(picture.depth)) {
        throw PackError("a colour depth of " + std::to_string(picture.depth) +
                        " is not one of 1, 2, 3, 4 and 8");
    }
    if (picture.width < 1 || picture.height < 1 || picture.width > widestPicture ||
        picture.height > tallestPicture) {
        throw PackError("the picture is " + std::to_string(picture.width) + " x " +
                        std::to_string(picture.height) + " pixels; 1 x 1 to " +
                        std::to_string(widestPicture) + " x " + std::to_string(tallestPicture) +
                        " can be packed");
    }
    if (picture.pixels.size() !=
        static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height)) {
        throw std::invalid_argument("the picture's pixels do not fill its size");
    }
    for (uint8_t index : picture.pixels) {
        if (picture.depth < 8 && index >> picture.depth != 0) {
            throw std::invalid_argument("a pixel's index " + std::to_string(index) +
                                        " is beyond the depth");
        }
    }
}

// The packer's own faults, not the input's: the image must show exactly the picture.
void checkDecodesBack(const Packed& packed) {
    bool overran = false;
    const IndexedPicture shown = decodeLoadImage(packed.image, &overran);
    if (overran)
        throw std::logic_error("a run of the picture data reaches past its line");
    if (shown.pixels != packed.picture.pixels || shown.palette != packed.picture.palette ||
        shown.depth != packed.picture.depth) {
        throw std::logic_error("the load image does not decode to the picture");
    }
}

}  // namespace

std::vector<std::string> unseenParts(int width, int height, int depth) {
    // The largest screen of each depth: mode 13h at depth 8; modes 12h (and the EGA's 10h) at
    // 2 to 4; depth 1 is widest on the Hercules card and tallest in mode 12h.
    int widest = 320, tallest = 200;
    const char* where = "the VGA's 320 x 200 of 256 colours";
    if (depth >= 2 && depth <= 4) {
        widest = 640, tallest = 480;
        where = "the VGA's 640 x 480 of 16 colours";
    } else if (depth == 1) {
        widest = 720, tallest = 480;
        where = "720 columns on a Hercules card and 480 lines on a VGA";
    }
    std::vector<std::string> notes;
    if (width > widest || height > tallest) {
        notes.push_back("at depth " + std::to_string(depth) + " no display shows more than " +
                        where + "; the rest of the " + std::to_string(width) + " x " +
                        std::to_string(height) + " picture is packed but never shown");
    }
    return notes;
}

Packed packPicture(const IndexedPicture& picture, const PackOptions& options) {
    checkPicture(picture);
    Packed packed;
    packed.picture = picture;
    packed.placement = placementFor(options.code.size());
    std::vector<uint8_t> data = encodePictureData(picture, options.encoding);
    packed.codedDataBytes = data.size();
    if (options.dataSize) {
        if (options.encoding != Encoding::runLength) {
            if (data.size() != *options.dataSize) {
                throw PackError("raw picture data takes " + std::to_string(data.size()) +
                                " bytes, not " + std::to_string(*options.dataSize));
            }
        } else {
            padToSize(data, *options.dataSize);
        }
    }
    packed.dataBytes = data.size();
    const size_t imageBytes = packed.placement.dataStart + data.size();
    if (imageBytes > largestLoadImage) {
        throw PackError("the load image would take " + std::to_string(imageBytes) +
                        " bytes; at most " + std::to_string(largestLoadImage) + " load beside DOS");
    }
    LoadImageParts parts;
    parts.width = static_cast<uint16_t>(picture.width);
    parts.height = static_cast<uint16_t>(picture.height);
    parts.depth = static_cast<uint16_t>(picture.depth);
    parts.encoding = options.encoding;
    parts.palette = picture.palette;
    parts.code = options.code;
    parts.data = data;
    packed.image = buildLoadImage(parts);
    packed.notes = unseenParts(picture.width, picture.height, picture.depth);
    checkDecodesBack(packed);
    return packed;
}

Packed packPng(std::span<const uint8_t> pngFile, const PackOptions& options) {
    if (!isColourDepth(options.depth)) {
        throw PackError("a colour depth of " + std::to_string(options.depth) +
                        " is not one of 1, 2, 3, 4 and 8");
    }
    const RgbaPicture rgba = readPng(pngFile, widestPicture, tallestPicture);
    return packPicture(reduceColours(rgba, options.depth, options.dither), options);
}

}  // namespace picpack
