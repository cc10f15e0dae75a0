#pragma once
#include <cstdint>
#include <span>
#include <vector>

// The DOS executable around a picture program's load image: a header of 512 bytes and the
// image. The program needs no relocation (it finds its segment at run time), starts at the
// image's first byte with its stack in the room after the display code, and takes no memory
// beyond the image.
namespace picpack {

constexpr uint16_t exeHeaderBytes = 512;
constexpr uint16_t stackPointer = 0x0200;

// `stackStart` is the stack area's offset in the image, a multiple of 16 (Placement).
std::vector<uint8_t> dosExecutable(std::span<const uint8_t> loadImage, uint16_t stackStart);

}  // namespace picpack
