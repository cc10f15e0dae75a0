#pragma once
#include "tools/picpack/indexed_picture.h"

namespace picpack {

constexpr int shippedWidth = 320;
constexpr int shippedHeight = 200;

// The picture the picture program carries: 320 x 200 in 256 colours, drawn here in whole numbers
// only, so that every build draws the same pixels. A dusk over a neon grid: a dithered sky from
// night blue to a glowing horizon with stars, a striped sun behind two ranges of mountains, a
// grid running to the horizon, and "picshow" in chrome letters above.
IndexedPicture drawShippedPicture();

}  // namespace picpack
