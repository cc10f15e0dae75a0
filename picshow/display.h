#pragma once

namespace picshow {

// The picture program: finds the display adapter, sets up a graphics mode that fits it and
// the picture's colour depth, loads the palette, draws the picture of its own load image,
// waits for a key, puts a text mode back and ends through DOS with exit code 0; or, with the
// video mode untouched, writes "No graphics card available" and ends with 1, or
// "Inappropriate video card" and ends with 2.
void showPicture();

}  // namespace picshow
