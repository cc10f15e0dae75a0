#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "outcome/expected.h"

namespace app {

// Why a load image cannot be a picture program's (too short to hold the header, the palette,
// the messages and the working storage, or not starting with the jump to the display code).
// The virtual PC runs its own build of the display code on the image, so an image of any other
// program would be read as if it were a picture program's.
outcome::Expected<void> checkPictureProgram(std::span<const uint8_t> loadImage);

// The part of a picture program's file that DOS would load: the header's fixed part first, then
// only as many bytes as it says the file holds, and none beyond what the PC's conventional
// memory can take, so a huge or endless file is refused before it is read: refused when the
// file cannot be read or would not fit; a file that is no executable comes back as its first
// bytes, for loadImageOf to say why.
outcome::Expected<std::vector<uint8_t>> readPictureProgram(const std::string& path);

}  // namespace app
