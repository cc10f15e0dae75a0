#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace frontend {

// A kitty image as libchafa writes it (a command with the image's keys, then the raw pixels in
// base64 chunks, the last marked m=0) made small: the pixels compressed with zlib (o=z), as
// RGB where every pixel is opaque (f=24), and sent again in chunks of at most 4096 bytes, the
// first in the command with the keys. What comes before and after the image stays. Nothing
// when the image is not in that form.
std::optional<std::string> compressKittyImage(std::string_view image);

}  // namespace frontend
