#pragma once
#include <vector>

#include "machine/video/palette.h"

namespace machine {

class Machine;

// What the display shows in a graphics mode, for whoever draws it elsewhere (a terminal): the
// mode's pixels, row after row, in the colours the display shows them (through the attribute
// palette and the DAC, or the CGA's and Hercules' fixed colours). A display of any pixel
// shape fills a 4:3 screen.
struct GraphicsPicture {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;  // width * height
    friend bool operator==(const GraphicsPicture&, const GraphicsPicture&) = default;
};

// Fills `into` (reusing its memory) with what a graphics mode shows now; false, and `into`
// emptied, while the display is in a text mode.
bool readGraphicsPicture(const Machine& m, GraphicsPicture& into);

}  // namespace machine
