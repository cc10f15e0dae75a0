#include "tools/crunch_encoder.h"

#include <algorithm>
#include <string>

#include "viewer/crunched_format.h"

namespace art {

namespace crunch = viewer::crunch;

namespace {

constexpr uint8_t space = ' ';
constexpr uint8_t foregroundBits = 0x0F, backgroundBits = 0x70, blinkBit = 0x80;
// Shorter runs cost no less as plain characters.
constexpr size_t shortestSpaceRun = 3, shortestCharRun = 4;

class Encoder {
  public:
    std::vector<uint8_t> take() { return std::move(out_); }

    void nextRow() { out_.push_back(crunch::nextRowCode); }

    void row(std::vector<Cell> cells) {
        while (!cells.empty() && isBlankTail(cells.back()))
            cells.pop_back();
        size_t i = 0;
        while (i < cells.size()) {
            size_t end = i + 1;
            while (end < cells.size() && looksSame(cells[end], cells[i]))
                ++end;
            group(cells[i], end - i);
            i = end;
        }
    }

  private:
    static bool isBlankTail(const Cell& c) {
        return c.character == space &&
               (c.attribute & (backgroundBits | blinkBit)) == (clearedBackground << 4);
    }

    // A space shows no foreground, so the foreground is set only for other characters.
    void attribute(const Cell& c) {
        const uint8_t wanted = c.attribute;
        if (c.character != space && (wanted & foregroundBits) != (current_ & foregroundBits)) {
            out_.push_back(
                static_cast<uint8_t>(crunch::foregroundCode + (wanted & foregroundBits)));
        }
        if ((wanted & backgroundBits) != (current_ & backgroundBits)) {
            out_.push_back(static_cast<uint8_t>(crunch::backgroundCode + ((wanted >> 4) & 7)));
        }
        if ((wanted & blinkBit) != (current_ & blinkBit))
            out_.push_back(crunch::blinkToggleCode);
        const uint8_t keep = c.character == space ? foregroundBits : 0;
        current_ = static_cast<uint8_t>((current_ & keep) | (wanted & ~keep));
    }

    void group(const Cell& c, size_t count) {
        attribute(c);
        while (count > 0) {
            const size_t n = std::min<size_t>(count, crunch::longestRun);
            if (c.character == space && n >= shortestSpaceRun) {
                out_.push_back(crunch::spaceRunCode);
                out_.push_back(static_cast<uint8_t>(n - 1));
            } else if (c.character < crunch::firstCharacter || n >= shortestCharRun) {
                out_.push_back(crunch::charRunCode);
                out_.push_back(static_cast<uint8_t>(n - 1));
                out_.push_back(c.character);
            } else {
                out_.insert(out_.end(), n, c.character);
            }
            count -= n;
        }
    }

    std::vector<uint8_t> out_;
    uint8_t current_ = 0;  // the decoder starts with black on black
};

}  // namespace

std::vector<uint8_t> crunchPicture(const Picture& picture) {
    Encoder encoder;
    for (int row = 1; row < picture.firstRow; ++row)
        encoder.nextRow();
    for (const auto& cells : picture.rows) {
        encoder.row(cells);
        encoder.nextRow();
    }
    return encoder.take();
}

TooLarge::TooLarge(size_t size, size_t limit)
    : std::runtime_error("the art encodes to " + std::to_string(size) + " bytes, " +
                         std::to_string(size - limit) + " more than the " + std::to_string(limit) +
                         " it must fit"),
      size_(size) {}

void padWithRowCodes(std::vector<uint8_t>& stream, size_t size) {
    if (stream.size() > size)
        throw TooLarge(stream.size(), size);
    stream.resize(size, crunch::nextRowCode);
}

std::vector<Cell> decodeStream(const std::vector<uint8_t>& stream, Cell blank, int rows) {
    std::vector<uint8_t> bytes(static_cast<size_t>(rows * crunch::rowBytes));
    for (size_t i = 0; i < bytes.size(); i += 2) {
        bytes[i] = blank.character;
        bytes[i + 1] = blank.attribute;
    }
    if (stream.size() > 0xFFFF)
        throw std::length_error("a crunched stream is at most 65535 bytes");
    crunch::decodeInto(stream.data(), static_cast<uint16_t>(stream.size()), bytes.data(),
                       static_cast<uint32_t>(bytes.size()));
    std::vector<Cell> cells(bytes.size() / 2);
    for (size_t i = 0; i < cells.size(); ++i)
        cells[i] = {bytes[2 * i], bytes[2 * i + 1]};
    return cells;
}

}  // namespace art
