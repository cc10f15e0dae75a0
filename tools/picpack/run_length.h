#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "tools/picpack/pack_error.h"

// The run-length code of the picture data. Each line (each plane line at depths 2 to 4) is coded
// on its own: a byte from C0h up is a count (its low six bits) of the byte that follows it; a
// byte below C0h stands for itself. So a value of C0h or more is always written as a run.
namespace picpack {

constexpr uint8_t runMark = 0xC0;
constexpr size_t longestRun = 0x3F;

// Appends the code of one line: runs of equal bytes as count and value, 63 at most, never past
// the line's end; a byte below C0h that stands alone or once repeated as itself (two bytes either
// way, and bytes that stand for themselves leave room for padding).
void encodeLine(std::span<const uint8_t> line, std::vector<uint8_t>& out);
std::vector<uint8_t> encodeLine(std::span<const uint8_t> line);

struct DecodedLine {
    std::vector<uint8_t> bytes;  // exactly the line's length
    size_t taken = 0;            // the data bytes the line took
    bool overran = false;        // a run reached past the line's end and was cut there
};

// One line of `length` bytes decoded from the data at `start`, as the display code reads it: a
// run that reaches past the line's end is cut there, and the next line starts with the byte
// after the run's value. A count of 0 takes its value byte and writes nothing. Throws PackError
// when the data ends inside the line.
DecodedLine decodeLine(std::span<const uint8_t> data, size_t start, size_t length);

// The bytes that stand for themselves: each can be coded instead as a run of one (C1h and the
// byte), one byte longer, and decodes the same.
size_t paddingRoom(std::span<const uint8_t> data);

// Data that cannot be made to fit a fixed size.
class SizeMismatch : public PackError {
  public:
    SizeMismatch(size_t size, size_t wanted, size_t room);
    size_t size() const { return size_; }

  private:
    size_t size_;
};

// Makes coded data exactly `size` bytes long by coding its first bytes that stand for
// themselves as runs of one. Throws SizeMismatch when the data is longer than `size`, or has too
// few such bytes to grow that far.
void padToSize(std::vector<uint8_t>& data, size_t size);

}  // namespace picpack
