// The picture packer's reading of a load image (tools/picpack/load_image: decodeLoadImage), two
// ways, chosen by the first byte:
// - a load image of any header values (a depth of 0 or below, a height of 0, a width no screen
//   has, a data offset anywhere, data shorter than the header says, an image cut anywhere):
//   the picture, or the refusal, must be what a decoder written anew from the format's
//   description gives (layout picshow/image_layout.h, data picpack/picture_data.h and
//   run_length.h), and the memory it takes must stay in proportion to the image;
// - a small picture of the fuzzer's making, packed by packPicture raw or run-length coded,
//   perhaps padded to a size: the image must decode back to the picture, by decodeLoadImage
//   and by the decoder written anew.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "picshow/image_layout.h"
#include "tests/fuzz/fuzz_check.h"
#include "tools/picpack/indexed_picture.h"
#include "tools/picpack/load_image.h"
#include "tools/picpack/pack_error.h"
#include "tools/picpack/packer.h"
#include "tools/picpack/picture_data.h"

namespace {

namespace layout = picshow::layout;
using picpack::IndexedPicture;

uint16_t wordAt(std::span<const uint8_t> image, size_t at) {
    return static_cast<uint16_t>(image[at] | image[at + 1] << 8);
}

// What a load image shows, or nothing where the format says it cannot be read.
struct Model {
    std::optional<IndexedPicture> picture;
    bool overran = false;
};

// The format's rules: the header and the palette in the first 07A0h bytes; the data at the
// stored offset rounded up to 16 (in 16 bits, as the display code computes it); the depth a
// signed word, above 4 taken for 8; at depths 1 and 8 the header's line length must be that of
// the width, at 2 to 4 each plane line is the width's bits; each (plane) line is raw or coded on
// its own: a byte from C0h is a count (its low six bits) of the byte after it, a run cut at
// the line's end; any other byte stands for itself.
Model modelDecode(std::span<const uint8_t> image) {
    Model m;
    if (image.size() < layout::codeStart)
        return m;
    const auto dataStart = static_cast<uint16_t>((wordAt(image, layout::dataOffset) + 15) & ~15);
    if (dataStart > image.size())
        return m;
    const int width = wordAt(image, layout::pictureWidth);
    const int height = wordAt(image, layout::pictureHeight);
    const auto depthWord = static_cast<int16_t>(wordAt(image, layout::colourDepth));
    if (depthWord < 1)
        return m;
    const int depth = depthWord > 4 ? 8 : depthWord;
    const bool planar = depth >= 2 && depth <= 4;
    const size_t lineBytes = depth == 8 ? static_cast<size_t>(width) : (width + 7u) / 8;
    if (!planar && wordAt(image, layout::bytesPerLine) != lineBytes)
        return m;
    const bool coded = wordAt(image, layout::dataEncoding) == layout::runLengthEncoded;

    IndexedPicture p;
    p.width = width;
    p.height = height;
    p.depth = depth;
    for (size_t i = 0; i < 256; ++i) {
        const size_t at = layout::paletteTable + 3 * i;
        p.palette[i] = {image[at], image[at + 1], image[at + 2]};
    }
    const std::span<const uint8_t> data = image.subspan(dataStart);
    size_t at = 0;
    std::vector<uint8_t> line(lineBytes);
    for (int y = 0; y < height; ++y) {
        std::vector<uint8_t> row(static_cast<size_t>(width), 0);
        for (int plane = 0; plane < (planar ? depth : 1); ++plane) {
            size_t filled = 0;
            while (filled < lineBytes) {
                if (at >= data.size())
                    return m;  // the data ends inside the line
                const uint8_t code = data[at++];
                if (!coded || code < 0xC0) {
                    line[filled++] = code;
                    continue;
                }
                if (at >= data.size())
                    return m;
                const uint8_t value = data[at++];
                const size_t count = code & 0x3F;
                if (count > lineBytes - filled)
                    m.overran = true;
                for (size_t k = 0; k < count && filled < lineBytes; ++k)
                    line[filled++] = value;
            }
            for (int x = 0; x < width; ++x) {
                if (depth == 8)
                    row[x] = line[x];
                else if (line[x / 8] & (0x80 >> (x % 8)))
                    row[x] = static_cast<uint8_t>(row[x] | 1 << plane);
            }
        }
        p.pixels.insert(p.pixels.end(), row.begin(), row.end());
    }
    m.picture = std::move(p);
    return m;
}

bool samePicture(const IndexedPicture& a, const IndexedPicture& b) {
    return a.width == b.width && a.height == b.height && a.depth == b.depth &&
           a.palette == b.palette && a.pixels == b.pixels;
}

void decodeAnyImage(std::span<const uint8_t> image) {
    const Model expected = modelDecode(image);
    bool overran = false;
    std::optional<IndexedPicture> got;
    try {
        got = picpack::decodeLoadImage(image, &overran);
    } catch (const picpack::PackError&) {
    }
    if (got.has_value() != expected.picture.has_value())
        fuzz::fail("decodeLoadImage %s an image the format %s", got ? "read" : "refused",
                   expected.picture ? "lets be read" : "refuses");
    if (!got)
        return;
    if (!samePicture(*got, *expected.picture))
        fuzz::fail("decodeLoadImage read a %d x %d picture of depth %d unlike the format's",
                   got->width, got->height, got->depth);
    if (overran != expected.overran)
        fuzz::fail("decodeLoadImage says a run %s past its line", overran ? "ran" : "did not run");
}

// A picture of up to 64 x 16 pixels (one in eight up to 2048 x 2) at one of the depths, its
// pixels and palette from the fuzzer's bytes.
IndexedPicture pictureOf(fuzz::Bytes& in) {
    static constexpr int depths[] = {1, 2, 3, 4, 8};
    const uint8_t shape = in.byte();
    const bool wide = (shape & 0xE0) == 0xE0;
    IndexedPicture p;
    p.depth = depths[shape % 5];
    const uint8_t w = in.byte(), h = in.byte();
    p.width = wide ? 1 + w * 8 : 1 + w % 64;
    p.height = wide ? 1 + h % 2 : 1 + h % 16;
    for (picpack::Colour& c : p.palette)
        c = {in.byte(), in.byte(), in.byte()};
    p.pixels.resize(static_cast<size_t>(p.width) * p.height);
    const auto mask = static_cast<uint8_t>(p.depth == 8 ? 0xFF : (1 << p.depth) - 1);
    for (uint8_t& pixel : p.pixels)
        pixel = in.byte() & mask;
    return p;
}

void packAndDecode(fuzz::Bytes& in) {
    const uint8_t options = in.byte();
    const uint16_t padding = in.word();
    const uint16_t codeBytes = in.word();
    const IndexedPicture picture = pictureOf(in);
    picpack::PackOptions pack;
    pack.encoding = (options & 1) != 0 ? picpack::Encoding::raw : picpack::Encoding::runLength;
    if ((options & 2) != 0)
        pack.code.assign(codeBytes % 4096, 0x90);
    picpack::Packed packed;
    try {
        if ((options & 4) != 0) {
            pack.dataSize =
                picpack::encodePictureData(picture, pack.encoding).size() + padding % 64;
        }
        packed = picpack::packPicture(picture, pack);
    } catch (const picpack::PackError&) {
        // Only a padding the data has no room for may be refused.
        if (!pack.dataSize)
            fuzz::fail("packPicture refused a %d x %d picture of depth %d", picture.width,
                       picture.height, picture.depth);
        return;
    }
    bool overran = true;
    const IndexedPicture shown = picpack::decodeLoadImage(packed.image, &overran);
    if (!samePicture(shown, picture) || overran)
        fuzz::fail("a packed %d x %d picture of depth %d does not decode back", picture.width,
                   picture.height, picture.depth);
    const Model model = modelDecode(packed.image);
    if (!model.picture || !samePicture(*model.picture, picture) || model.overran)
        fuzz::fail("the format reads a packed picture otherwise");
    if (pack.dataSize && packed.dataBytes != *pack.dataSize)
        fuzz::fail("data padded to %zu bytes, not %zu", packed.dataBytes, *pack.dataSize);
}

// An image of the fuzzer's making: its header's six words (data offset, width, height, bytes
// a line, depth, encoding) and then its length cut to a word, from the fuzzer's bytes; the
// palette, the messages and the code room as a packed image has them; then the rest of the
// bytes as its data, from 0F70h, where the shipped code's data starts. So the fuzzer spends its
// bytes on what the reading depends on.
std::vector<uint8_t> imageOf(fuzz::Bytes& in) {
    static const std::vector<uint8_t> frame = [] {
        IndexedPicture p;
        p.width = p.height = 1;
        p.pixels = {0};
        for (size_t i = 0; i < 256; ++i)
            p.palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                            static_cast<uint8_t>(i * 7)};
        std::vector<uint8_t> image = picpack::packPicture(p, {}).image;
        image.resize(layout::dataOffsetFor(layout::shippedCodeEnd));
        return image;
    }();
    std::vector<uint8_t> image = frame;
    for (const uint16_t field : {layout::dataOffset, layout::pictureWidth, layout::pictureHeight,
                                 layout::bytesPerLine, layout::colourDepth, layout::dataEncoding}) {
        const uint16_t value = in.word();
        image[field] = static_cast<uint8_t>(value);
        image[field + 1u] = static_cast<uint8_t>(value >> 8);
    }
    const uint16_t length = in.word();
    const std::string_view data = in.rest();
    image.insert(image.end(), data.begin(), data.end());
    if (length < image.size())
        image.resize(length);
    return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Bytes in(data, size);
    if ((in.byte() & 1) == 0)
        decodeAnyImage(imageOf(in));
    else
        packAndDecode(in);
    return 0;
}
