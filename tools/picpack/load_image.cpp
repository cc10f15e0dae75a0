#include "tools/picpack/load_image.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "tools/picpack/pack_error.h"

namespace picpack {

namespace layout = picshow::layout;

namespace {

constexpr uint8_t nearJump = 0xE9;
// Bytes 3 to 8 are not read; the shipped program holds these.
constexpr uint8_t afterJump[] = {0xCE, 0xA7, 0x01, 0x00, 0x00, 0x00};
constexpr std::string_view identificationText = "PixelArtisanPro 6.1";
constexpr size_t identificationBytes = 25;
constexpr std::string_view noAdapterText = "No graphics card available\r\n$";
constexpr std::string_view wrongAdapterText = "Inappropriate video card\r\n$";
constexpr uint8_t herculesText[12] = {0x61, 0x50, 0x52, 0x0F, 0x19, 0x06,
                                      0x19, 0x19, 0x02, 0x0D, 0x0B, 0x0C};
constexpr uint8_t herculesGraphics[12] = {0x35, 0x2D, 0x2E, 0x07, 0x5B, 0x02,
                                          0x57, 0x57, 0x02, 0x03, 0x00, 0x00};
constexpr uint16_t noAdapterYet = 0xFFFF;

static_assert(layout::noAdapterMessage + noAdapterText.size() == layout::wrongAdapterMessage);
static_assert(layout::wrongAdapterMessage + wrongAdapterText.size() == layout::adapterCode);
static_assert(layout::identification + identificationBytes == layout::paletteTable);
static_assert(layout::paletteTable + 3 * layout::paletteEntries == layout::noAdapterMessage);
static_assert(layout::herculesTextRegisters + sizeof herculesText ==
              layout::herculesGraphicsRegisters);
static_assert(layout::herculesGraphicsRegisters + sizeof herculesGraphics == layout::codeStart);

void putWord(std::vector<uint8_t>& image, size_t at, uint16_t value) {
    image[at] = static_cast<uint8_t>(value & 0xFF);
    image[at + 1] = static_cast<uint8_t>(value >> 8);
}

uint16_t word(std::span<const uint8_t> image, size_t at) {
    return static_cast<uint16_t>(image[at] | (image[at + 1] << 8));
}

void putBytes(std::vector<uint8_t>& image, size_t at, std::span<const uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), image.begin() + static_cast<std::ptrdiff_t>(at));
}

void putText(std::vector<uint8_t>& image, size_t at, std::string_view text) {
    std::memcpy(image.data() + at, text.data(), text.size());
}

}  // namespace

std::vector<uint8_t> placeholderCode() {
    return std::vector<uint8_t>(shippedCodeBytes, 0);
}

Placement placementFor(size_t codeBytes) {
    if (codeBytes > longestCode) {
        throw PackError("the display code takes " + std::to_string(codeBytes) + " bytes; at most " +
                        std::to_string(longestCode) +
                        " leave room for the stack in the image's first segment");
    }
    Placement p{};
    p.codeEnd = static_cast<uint16_t>(layout::codeStart + codeBytes);
    p.stackStart = static_cast<uint16_t>((p.codeEnd + 15) & ~15u);
    p.dataStart = layout::dataOffsetFor(p.codeEnd);
    p.storedDataOffset = static_cast<uint16_t>(p.codeEnd + layout::stackBytes);
    return p;
}

std::vector<uint8_t> buildLoadImage(const LoadImageParts& parts) {
    const Placement place = placementFor(parts.code.size());
    std::vector<uint8_t> image(place.dataStart + parts.data.size(), 0);

    image[layout::entryJump] = nearJump;
    putWord(image, layout::entryJump + 1, static_cast<uint16_t>(layout::codeStart - 3));
    putBytes(image, 3, afterJump);

    putWord(image, layout::dataOffset, place.storedDataOffset);
    putWord(image, layout::pictureWidth, parts.width);
    putWord(image, layout::pictureHeight, parts.height);
    putWord(image, layout::bytesPerLine, bytesPerLineFor(parts.width, parts.depth));
    putWord(image, layout::colourDepth, parts.depth);
    putWord(image, layout::dataEncoding, static_cast<uint16_t>(parts.encoding));
    putText(image, layout::identification, identificationText);

    for (size_t i = 0; i < layout::paletteEntries; ++i) {
        const Colour& c = parts.palette[i];
        image[layout::paletteTable + 3 * i] = c.red;
        image[layout::paletteTable + 3 * i + 1] = c.green;
        image[layout::paletteTable + 3 * i + 2] = c.blue;
    }

    putText(image, layout::noAdapterMessage, noAdapterText);
    putText(image, layout::wrongAdapterMessage, wrongAdapterText);
    putWord(image, layout::adapterCode, noAdapterYet);
    putBytes(image, layout::herculesTextRegisters, herculesText);
    putBytes(image, layout::herculesGraphicsRegisters, herculesGraphics);

    putBytes(image, layout::codeStart, parts.code);
    putBytes(image, place.dataStart, parts.data);
    return image;
}

LoadImageView readLoadImage(std::span<const uint8_t> image) {
    if (image.size() < layout::codeStart) {
        throw PackError("a load image of " + std::to_string(image.size()) +
                        " bytes is too short for its header");
    }
    LoadImageView view;
    view.storedDataOffset = word(image, layout::dataOffset);
    view.dataStart = static_cast<uint16_t>((view.storedDataOffset + 15) & ~15u);
    view.width = word(image, layout::pictureWidth);
    view.height = word(image, layout::pictureHeight);
    view.bytesPerLine = word(image, layout::bytesPerLine);
    view.depth = word(image, layout::colourDepth);
    view.encoding = word(image, layout::dataEncoding) == layout::runLengthEncoded
                        ? Encoding::runLength
                        : Encoding::raw;
    for (size_t i = 0; i < layout::paletteEntries; ++i) {
        view.palette[i] = {image[layout::paletteTable + 3 * i],
                           image[layout::paletteTable + 3 * i + 1],
                           image[layout::paletteTable + 3 * i + 2]};
    }
    if (view.dataStart > image.size()) {
        throw PackError("the picture data would start at " + std::to_string(view.dataStart) +
                        ", past the image's end");
    }
    view.data = image.subspan(view.dataStart);
    return view;
}

IndexedPicture decodeLoadImage(std::span<const uint8_t> image, bool* overran) {
    const LoadImageView view = readLoadImage(image);
    IndexedPicture picture;
    picture.width = view.width;
    picture.height = view.height;
    // The display code compares the depth as a signed word and takes anything above 4 for 8.
    const auto depth = static_cast<int16_t>(view.depth);
    if (depth < 1)
        throw PackError("a colour depth of " + std::to_string(depth) + " shows nothing");
    picture.depth = depth > 4 ? 8 : depth;
    picture.palette = view.palette;
    // At depths 2 to 4 the display code takes the plane line from the width alone.
    const uint16_t expected = bytesPerLineFor(picture.width, picture.depth);
    const bool planar = picture.depth >= 2 && picture.depth <= 4;
    if (!planar && view.bytesPerLine != expected) {
        throw PackError("the header gives " + std::to_string(view.bytesPerLine) +
                        " bytes a line; " + std::to_string(expected) + " hold the width");
    }
    decodePictureData(view.data, view.encoding, picture, overran);
    return picture;
}

}  // namespace picpack
