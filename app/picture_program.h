#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace app {

// Why a load image cannot be a picture program's (too short to hold the header, the palette,
// the messages and the working storage, or not starting with the jump to the display code);
// empty when it can. The virtual PC runs its own build of the display code on the image, so
// an image of any other program would be read as if it were a picture program's.
std::string pictureProgramFault(std::span<const uint8_t> loadImage);

// The part of a picture program's file that DOS would load: the header's fixed part first, then
// only as many bytes as it says the file holds, and none beyond what the PC's conventional
// memory can take, so a huge or endless file is refused before it is read. Empty with `error`
// set when the file cannot be read or would not fit; a file that is no executable comes back
// as its first bytes, for loadImageOf to say why.
std::vector<uint8_t> readPictureProgram(const std::string& path, std::string& error);

}  // namespace app
