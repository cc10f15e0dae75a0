#pragma once
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "tools/picture.h"

namespace art {

// The viewer clears the screen to this background before it decodes the closing screen, so
// spaces of this background at the end of a row need not be written.
constexpr uint8_t clearedBackground = 0;

// The crunched stream of a picture: row codes down to its first row, its rows with a row code
// at each row's end, runs for repeated characters, and colour codes only where the colour that
// shows changes.
std::vector<uint8_t> crunchPicture(const Picture& picture);

// A stream that does not fit the room it was given.
class TooLarge : public std::runtime_error {
  public:
    TooLarge(size_t size, size_t limit);
    size_t size() const { return size_; }

  private:
    size_t size_;
};

// Fills the stream up to exactly `size` bytes with row codes, which write nothing; throws
// TooLarge when it is already longer.
void padWithRowCodes(std::vector<uint8_t>& stream, size_t size);

// The screen, `rows` rows of 80 cells, that decoding the stream over a screen of `blank`
// cells gives; cells beyond the last row are dropped.
std::vector<Cell> decodeStream(const std::vector<uint8_t>& stream, Cell blank,
                               int rows = screenRows);

}  // namespace art
