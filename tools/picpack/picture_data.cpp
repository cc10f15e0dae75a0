#include "tools/picpack/picture_data.h"

#include "tools/picpack/pack_error.h"
#include "tools/picpack/run_length.h"

namespace picpack {

namespace {

size_t planeLineBytes(int width) {
    return (static_cast<size_t>(width) + 7) / 8;
}

int planesOf(int depth) {
    return depth >= 2 && depth <= 4 ? depth : 1;
}

// The length of each (plane) line of the data; the display code takes any depth above 4 for 8.
size_t lineBytes(int width, int depth) {
    return depth > 4 ? static_cast<size_t>(width) : planeLineBytes(width);
}

}  // namespace

uint16_t bytesPerLineFor(int width, int depth) {
    return static_cast<uint16_t>(lineBytes(width, depth));
}

std::vector<std::vector<uint8_t>> dataLines(const IndexedPicture& picture, int y) {
    const size_t length = lineBytes(picture.width, picture.depth);
    if (picture.depth > 4) {
        std::vector<uint8_t> line(length);
        for (int x = 0; x < picture.width; ++x)
            line[static_cast<size_t>(x)] = picture.at(x, y);
        return {line};
    }
    std::vector<std::vector<uint8_t>> planes(static_cast<size_t>(planesOf(picture.depth)),
                                             std::vector<uint8_t>(length));
    for (int x = 0; x < picture.width; ++x) {
        const uint8_t index = picture.at(x, y);
        const auto bit = static_cast<uint8_t>(0x80 >> (x % 8));
        for (size_t plane = 0; plane < planes.size(); ++plane) {
            if ((index >> plane) & 1)
                planes[plane][static_cast<size_t>(x / 8)] |= bit;
        }
    }
    return planes;
}

std::vector<uint8_t> encodePictureData(const IndexedPicture& picture, Encoding encoding) {
    std::vector<uint8_t> data;
    for (int y = 0; y < picture.height; ++y) {
        for (const auto& line : dataLines(picture, y)) {
            if (encoding == Encoding::runLength)
                encodeLine(line, data);
            else
                data.insert(data.end(), line.begin(), line.end());
        }
    }
    return data;
}

void decodePictureData(std::span<const uint8_t> data, Encoding encoding, IndexedPicture& picture,
                       bool* overran) {
    const size_t length = lineBytes(picture.width, picture.depth);
    const int planes = planesOf(picture.depth);
    const size_t width = static_cast<size_t>(picture.width);
    picture.pixels.clear();
    if (overran != nullptr)
        *overran = false;
    size_t at = 0;
    for (int y = 0; y < picture.height; ++y) {
        // Room for a line only as its data comes: a header may claim up to 65535 x 65535
        // pixels over a few bytes of data.
        picture.pixels.resize(width * static_cast<size_t>(y + 1), 0);
        for (int plane = 0; plane < planes; ++plane) {
            std::vector<uint8_t> line;
            if (encoding == Encoding::runLength) {
                DecodedLine decoded = decodeLine(data, at, length);
                at += decoded.taken;
                if (overran != nullptr && decoded.overran)
                    *overran = true;
                line = std::move(decoded.bytes);
            } else {
                if (data.size() - at < length)
                    throw PackError("the picture data ends inside line " + std::to_string(y));
                line.assign(data.begin() + static_cast<std::ptrdiff_t>(at),
                            data.begin() + static_cast<std::ptrdiff_t>(at + length));
                at += length;
            }
            for (int x = 0; x < picture.width; ++x) {
                uint8_t& pixel = picture.at(x, y);
                if (picture.depth > 4) {
                    pixel = line[static_cast<size_t>(x)];
                } else if ((line[static_cast<size_t>(x / 8)] << (x % 8)) & 0x80) {
                    pixel = static_cast<uint8_t>(pixel | (1 << plane));
                }
            }
        }
    }
}

}  // namespace picpack
