#include "machine/video/graphics_page.h"

#include "machine/core/machine.h"

namespace machine {

// Graphics modes are still to come: nothing shows as pixels yet.
bool readGraphicsPicture(const Machine& m, GraphicsPicture& into) {
    (void)m;
    into = GraphicsPicture{};
    return false;
}

}  // namespace machine
