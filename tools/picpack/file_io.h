#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace picpack {

// The most any input of the packer may hold: many times what the largest picture takes as an
// uncompressed PNG of 16-bit RGBA (2048 x 480 pixels, 7.9 MB).
constexpr size_t largestInput = 32u << 20;

// The bytes of a regular file of at most `limit` bytes. A file that is not a regular file (a
// device, a fifo, a directory) or that is larger is refused before anything is read; throws
// PackError naming the file.
std::vector<uint8_t> readFile(const std::string& path, size_t limit = largestInput);

// Writes a file whole or not at all: into a new file beside it, renamed over it once every byte
// is out. Only a regular file or a new name is written; a link is followed to the regular file
// it names, and stays. Throws PackError naming the file, and leaves nothing behind, when it
// cannot, also for a device, a fifo or a directory.
void writeFileWhole(const std::string& path, std::span<const uint8_t> bytes);

// Writes every byte to standard output, whatever it is; throws PackError when it cannot.
void writeStandardOutput(std::span<const uint8_t> bytes);

}  // namespace picpack
