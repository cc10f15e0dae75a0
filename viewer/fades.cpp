#include "viewer/fades.h"

#include <cstdint>

#include "runtime/console.h"
#include "viewer/palette_fader.h"

namespace viewer {

namespace {
// The pauses, not the DAC writes, set the speed of a fade.
constexpr uint16_t fadeStepMs = 25;

void fadeStep(uint16_t level) {
    setFadeLevel(static_cast<uint8_t>(level));
    rt::delay(fadeStepMs);
}
}  // namespace

void fadeOut() {
    for (int16_t level = fullFadeLevel; level >= 0; --level)
        fadeStep(static_cast<uint16_t>(level));
}

void fadeIn() {
    for (uint16_t level = 0; level <= fullFadeLevel; ++level)
        fadeStep(level);
}

}  // namespace viewer
