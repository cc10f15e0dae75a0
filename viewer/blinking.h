#pragma once

namespace viewer {

// Chooses what attribute bit 7 means: blinking characters (on) or bright backgrounds 8 to 15
// (off), through the video BIOS.
void setBlinking(bool on);

}  // namespace viewer
