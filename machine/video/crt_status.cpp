#include "machine/video/crt_status.h"

namespace machine {

uint8_t crtStatus(const AdapterTraits& traits, uint64_t us) {
    const RetraceTiming& t = traits.timing;
    const uint64_t inFrame = (us * 1000) % t.frameNs;
    const bool vertical = inFrame >= t.frameNs - t.verticalBlankNs;
    const bool horizontal = inFrame % t.lineNs >= t.lineNs - t.horizontalBlankNs;
    uint8_t status = 0;
    if (vertical || horizontal)
        status |= statusDisplayDisabled;
    if (vertical)
        status |= statusVerticalRetrace;
    if (!vertical && traits.hercules)
        status |= statusHerculesSync;
    return status;
}

}  // namespace machine
