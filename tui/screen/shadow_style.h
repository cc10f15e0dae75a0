#pragma once
#include <cstdint>

#include "tui/screen/cell_rect.h"

namespace tui {

// How the drop shadow of a box looks and where it falls.
class ShadowStyle {
  public:
    enum Corner : uint8_t { aboveLeft = 0, aboveRight = 1, belowLeft = 2, belowRight = 3 };

    // Below right, attribute 7, recolouring only, 2 columns wide and 1 row deep.
    void create();
    // Columns beside and rows above or below the box; 0 by 0 gives no shadow.
    void setSize(uint8_t width, uint8_t depth);

    uint8_t corner;
    uint8_t shadowAttr;
    // A space recolours the shaded cells and leaves their characters; any other character
    // fills them.
    char shadowChar;
    uint8_t shadowWidth;
    uint8_t shadowDepth;
};

// Made by startScreen on the run-time heap; lives until the program ends.
extern ShadowStyle* shadowStyle;

// The cells the box and its shadow cover together, clipped to the display (screen).
CellRect shadowArea(const CellRect& box, const ShadowStyle& style);
// Shades on the display the cells the shadow of the box covers, through the display's writer.
void drawShadow(const CellRect& box, const ShadowStyle& style);

}  // namespace tui
