#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace app {

// Why a load image cannot be a picture program's (too short to hold the header, the palette,
// the messages and the working storage, or not starting with the jump to the display code);
// empty when it can. The virtual PC runs its own build of the display code on the image, so
// an image of any other program would be read as if it were a picture program's.
std::string pictureProgramFault(std::span<const uint8_t> loadImage);

}  // namespace app
