#include "tui/window/cell_area.h"

#include "tui/screen/cell_primitives.h"
#include "tui/screen/screen.h"

namespace tui {

CellArea displayArea() {
    return {1, 1, screen->width(), screen->depth()};
}

CellBlock displayBlock() {
    return {screen->cells(), displayArea()};
}

void copyCells(const CellBlock& from, const CellBlock& to, const CellArea& area) {
    const CellArea part = intersect(intersect(area, from.place), to.place);
    if (part.empty() || from.base == nullptr || to.base == nullptr)
        return;
    const bool intoDisplay = to.base == screen->cells();
    const auto count = static_cast<uint16_t>(part.width());
    for (int y = part.y1; y <= part.y2; ++y) {
        const uint8_t* source = cellAddress(from.base, from.place.width(),
                                            part.x1 - from.place.x1 + 1, y - from.place.y1 + 1);
        uint8_t* destination =
            cellAddress(to.base, to.place.width(), part.x1 - to.place.x1 + 1, y - to.place.y1 + 1);
        if (intoDisplay)
            screen->writeCells(source, destination, count);
        else
            screen->readCells(source, destination, count);
    }
}

}  // namespace tui
