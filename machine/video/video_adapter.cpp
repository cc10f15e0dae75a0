#include "machine/video/video_adapter.h"

#include "machine/core/machine.h"
#include "machine/video/crt_status.h"
#include "machine/video/default_palettes.h"

namespace machine {

namespace {
constexpr uint8_t modeControlBlink = 0x20;
// An I/O instruction on the ISA bus takes about a microsecond.
constexpr uint64_t ioCycleUs = 1;
}  // namespace

VideoAdapter::VideoAdapter(Machine& m)
    : m_(m),
      traits_(traitsOf(m.config().adapter)),
      crtcBase_(traits_.monoDisplay ? 0x3B4 : 0x3D4) {}

VideoState& VideoAdapter::state() {
    return m_.video();
}

void VideoAdapter::setBlinking(bool on) {
    state().blinking = on;
    uint8_t& mode = regs_.attributeExtra[0];
    mode = static_cast<uint8_t>(on ? (mode | attr::blinkBit) : (mode & ~attr::blinkBit));
    regs_.modeControl = static_cast<uint8_t>(on ? (regs_.modeControl | modeControlBlink)
                                                : (regs_.modeControl & ~modeControlBlink));
}

void VideoAdapter::setAttributeRegister(uint8_t index, uint8_t value) {
    if (index < 16) {
        state().attributePalette[index] = value & 0x3F;
        return;
    }
    if (index >= attr::count)
        return;
    regs_.attributeExtra[index - attr::modeControl] = value;
    if (index == attr::modeControl)
        state().blinking = (value & attr::blinkBit) != 0;
    if (index == attr::overscan)
        state().overscan = value;
}

uint8_t VideoAdapter::attributeRegister(uint8_t index) {
    if (index < 16)
        return state().attributePalette[index];
    if (index >= attr::count)
        return 0;
    return regs_.attributeExtra[index - attr::modeControl];
}

void VideoAdapter::loadTextPalette(bool colourMode) {
    VideoState& v = state();
    if (traits_.attributeController || traits_.dac) {
        v.attributePalette = colourMode ? colourTextPalette : monoTextPalette;
    }
    if (!traits_.dac)
        return;
    if (!colourMode) {
        v.dac = monoTextDac();
    } else if (traits_.monoDisplay) {
        v.dac = greyScaled(colourTextDac());
    } else {
        v.dac = colourTextDac();
    }
    v.pelMask = 0xFF;
}

void VideoAdapter::mapMemoryFor(uint16_t segment) {
    memory_.decode(traits_, segment);
    memory_.wipeAbsent(m_.memory(), true);
}

uint8_t VideoAdapter::readStatus() {
    if (m_.clock().isVirtual())
        m_.clock().advance(ioCycleUs);
    regs_.attributeExpectsData = false;
    return crtStatus(traits_, m_.clock().elapsedUs());
}

}  // namespace machine
