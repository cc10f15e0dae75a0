#include "viewer/viewer_layout.h"

#include "tui/look/display_info.h"

namespace viewer {

uint8_t barColour() {
    return tui::displayInfo->isColourDisplay() ? colourBars : monochromeBars;
}

}  // namespace viewer
