#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace picpack {

// The bytes of a file; throws PackError naming the file when it cannot be read.
std::vector<uint8_t> readFile(const std::string& path);

// Writes a file whole or not at all: into a new file beside it, renamed over it once every byte
// is out. Throws PackError naming the file, and leaves nothing behind, when it cannot.
void writeFileWhole(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace picpack
