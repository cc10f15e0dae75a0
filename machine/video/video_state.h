#pragma once
#include "machine/video/bios_video_mirror.h"
#include "machine/video/colour_registers.h"

namespace machine {

// What the display shows beside video memory, the state the front end draws from: the BIOS's
// mirror of the mode, layout and cursor, and the adapter's colour registers, two parts that
// the code working on one of them takes apart.
struct VideoState : BiosVideoMirror, ColourRegisters {};

}  // namespace machine
