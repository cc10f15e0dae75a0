#include "machine/video/video_adapter.h"

#include <cstring>

#include "machine/core/machine.h"
#include "machine/video/crt_status.h"
#include "machine/video/default_palettes.h"

namespace machine {

namespace {
// An I/O instruction on the ISA bus takes about a microsecond.
constexpr uint64_t ioCycleUs = 1;
}  // namespace

VideoAdapter::VideoAdapter(Machine& m)
    : m_(m),
      traits_(traitsOf(m.config().adapter)),
      planes_(regs_.sequencer, regs_.graphics),
      crtcBase_(traits_.monoDisplay ? 0x3B4 : 0x3D4) {
    mapVideoRange();  // nothing decoded yet: the range is absent until a mode set maps it
}

VideoState& VideoAdapter::state() {
    return m_.video();
}

void VideoAdapter::setBlinking(bool on) {
    state().blinking = on;
    uint8_t& mode = regs_.attributeExtra[0];
    mode = static_cast<uint8_t>(on ? (mode | attr::blinkBit) : (mode & ~attr::blinkBit));
    regs_.modeControl = static_cast<uint8_t>(on ? (regs_.modeControl | modectl::blink)
                                                : (regs_.modeControl & ~modectl::blink));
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
    ColourRegisters& v = colours();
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
    mapVideoRange();
}

// The bytes behind absent memory read FFh as well, so that what reads them directly (the
// display, a memory that becomes present with another mode) finds the open bus there.
void VideoAdapter::mapVideoRange() {
    constexpr uint32_t start = VideoMemoryMap::rangeStart;
    for (uint32_t a = start; a < start + VideoMemoryMap::rangeBytes; a += AddressSpace::granule) {
        const bool present = memory_.present(a);
        m_.mapMemory(a, AddressSpace::granule, present ? MemoryKind::VideoRam : MemoryKind::Absent);
        if (!present)
            std::memset(m_.linear(a), 0xFF, AddressSpace::granule);
    }
    if (planes_.active())
        m_.mapMemory(start, PlanarMemory::planeBytes, MemoryKind::Planar, &planes_);
}

namespace {

const AttributePalette& graphicsPalette(uint8_t mode) {
    switch (mode) {
        case 0x04:
        case 0x05:
            return cga4Palette;
        case 0x06:
            return cga2Palette;
        case 0x0D:
        case 0x0E:
            return rgbiPalette;
        case 0x0F:
            return monoGraphicsPalette;
        case 0x11:
            return twoColourPalette;
        case 0x13:
            return identityPalette;
        default:
            return colourTextPalette;
    }
}

// The attribute controller's mode control: graphics, with blink for 0Fh's attribute and 8-bit
// pixels for 13h; and which planes make up a pixel.
uint8_t attributeModeFor(uint8_t mode) {
    return mode == 0x0F ? 0x0B : mode == 0x13 ? 0x41 : 0x01;
}
uint8_t planesShownFor(uint8_t mode) {
    switch (mode) {
        case 0x04:
        case 0x05:
            return 0x03;
        case 0x06:
        case 0x11:
            return 0x01;
        case 0x0F:
            return 0x05;
        default:
            return 0x0F;
    }
}

// What the DAC holds after the mode set: the 200-line modes' RGBI colours, the monochrome
// shades, the 256 colours, or the 64 rgbRGB colours of the EGA's palette. The MCGA shows its
// CGA modes through the text colours.
const DacTable& graphicsDac(const AdapterTraits& t, uint8_t mode) {
    if (mode == 0x13)
        return vgaDefaultDac();
    if (mode == 0x0F)
        return monoTextDac();
    if (t.attributeController && (mode <= 0x06 || mode == 0x0D || mode == 0x0E))
        return rgbiDac();
    return colourTextDac();
}

}  // namespace

void VideoAdapter::setUpMode(const VideoMode& mode) {
    const bool planar = mode.layout == PixelLayout::Planar && traits_.attributeController;
    regs_.sequencer[seq::mapMask] = mode.graphics ? 0x0F : 0x03;
    regs_.graphics = {
        0,    0,   0, 0, 0, static_cast<uint8_t>(mode.graphics ? 0x00 : 0x10), regs_.graphics[6],
        0x0F, 0xFF};
    planes_.setActive(planar);
    mapVideoRange();
    if (!mode.graphics) {
        loadTextPalette(mode.colour);
        setBlinking(true);
        return;
    }
    ColourRegisters& v = colours();
    if (traits_.attributeController) {
        v.attributePalette = graphicsPalette(mode.number);
        setAttributeRegister(attr::modeControl, attributeModeFor(mode.number));
        setAttributeRegister(attr::colourPlaneEnable, planesShownFor(mode.number));
    } else if (traits_.dac) {
        v.attributePalette = colourTextPalette;
    }
    if (traits_.dac) {
        const DacTable& dac = graphicsDac(traits_, mode.number);
        v.dac = traits_.monoDisplay ? greyScaled(dac) : dac;
        v.pelMask = 0xFF;
    }
}

void VideoAdapter::writeModeControl(uint8_t value) {
    regs_.modeControl = value;
    state().blinking = (value & modectl::blink) != 0;
    if (traits_.hercules)
        showHerculesGraphics();
}

void VideoAdapter::writeHerculesConfig(uint8_t value) {
    regs_.herculesConfig = value;
    showHerculesGraphics();
}

// The card shows graphics only while its switch allows them; with the video off it shows a
// dark screen, which the picture draws black.
void VideoAdapter::showHerculesGraphics() {
    state().graphics = (regs_.modeControl & modectl::graphics) != 0 &&
                       (regs_.herculesConfig & herccfg::allowGraphics) != 0;
}

uint8_t VideoAdapter::readStatus() {
    if (m_.clock().isVirtual())
        m_.clock().advance(ioCycleUs);
    regs_.attributeExpectsData = false;
    return crtStatus(traits_, m_.clock().elapsedUs());
}

}  // namespace machine
