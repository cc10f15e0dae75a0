#include "machine/video/adapter.h"

namespace machine {

namespace {

constexpr uint32_t modeBit(int mode) {
    return 1u << mode;
}

constexpr uint32_t modeRange(int first, int last) {
    uint32_t bits = 0;
    for (int mode = first; mode <= last; ++mode)
        bits |= modeBit(mode);
    return bits;
}

// What each BIOS can set. Hercules graphics is not a BIOS mode: programs set it through the
// ports.
constexpr uint32_t cgaModes = modeRange(0x00, 0x06);
constexpr uint32_t monoTextModes = modeBit(7);
constexpr uint32_t egaColourModes = cgaModes | modeBit(0x0D) | modeBit(0x0E) | modeBit(0x10);
constexpr uint32_t egaMonoModes = monoTextModes | modeBit(0x0F);
constexpr uint32_t mcgaModes = cgaModes | modeBit(0x11) | modeBit(0x13);
constexpr uint32_t vgaModes = modeRange(0x00, 0x07) | modeRange(0x0D, 0x13);

// 50 Hz, 18.4 kHz: the monochrome monitor.
constexpr RetraceTiming monoTiming{20'000'000, 1'100'000, 54'260, 11'000};
// 60 Hz, 15.7 kHz.
constexpr RetraceTiming cgaTiming{16'688'000, 1'000'000, 63'695, 15'000};
// 60 Hz, 21.8 kHz: the enhanced colour display's 350-line mode.
constexpr RetraceTiming egaTiming{16'667'000, 1'300'000, 45'767, 10'000};
// 70 Hz, 31.5 kHz: the analog displays of VGA and MCGA.
constexpr RetraceTiming vgaTiming{14'285'714, 1'300'000, 31'778, 6'000};

constexpr MemoryWindow kb(uint16_t segment, uint32_t kilobytes) {
    return MemoryWindow{segment, kilobytes * 1024};
}

constexpr AdapterTraits mda{.monoDisplay = true,
                            .cgaPorts = true,
                            .displayCode = 0x01,
                            .textScanLines = 350,
                            .modes = monoTextModes,
                            .memory = {kb(0xB000, 4), {}},
                            .timing = monoTiming};

constexpr AdapterTraits hercules{.monoDisplay = true,
                                 .hercules = true,
                                 .cgaPorts = true,
                                 .displayCode = 0x01,
                                 .textScanLines = 350,
                                 .modes = monoTextModes,
                                 .memory = {kb(0xB000, 64), {}},
                                 .timing = monoTiming};

constexpr AdapterTraits cga{.cgaPorts = true,
                            .displayCode = 0x02,
                            .textScanLines = 200,
                            .modes = cgaModes,
                            .memory = {kb(0xB800, 16), {}},
                            .timing = cgaTiming};

constexpr AdapterTraits egaColour{.attributeController = true,
                                  .fontLoading = true,
                                  .answersCharInfo = true,
                                  .answersEgaInfo = true,
                                  .optionRom = true,
                                  .displayCode = 0x04,
                                  .textScanLines = 350,
                                  .memorySizeCode = 3,
                                  .egaSwitches = 0x09,  // enhanced colour display, 350 lines
                                  .modes = egaColourModes,
                                  .memory = {kb(0xA000, 64), kb(0xB800, 32)},
                                  .timing = egaTiming};

constexpr AdapterTraits egaMono{.monoDisplay = true,
                                .attributeController = true,
                                .fontLoading = true,
                                .answersCharInfo = true,
                                .answersEgaInfo = true,
                                .optionRom = true,
                                .displayCode = 0x05,
                                .textScanLines = 350,
                                .memorySizeCode = 3,
                                .egaSwitches = 0x0B,  // monochrome display
                                .modes = egaMonoModes,
                                .memory = {kb(0xA000, 64), kb(0xB000, 32)},
                                .timing = monoTiming};

// The MCGA has no option ROM: its BIOS is part of the system board's.
constexpr AdapterTraits mcga{.dac = true,
                             .answersCharInfo = true,
                             .answersVgaServices = true,
                             .cgaPorts = true,
                             .displayCode = 0x0C,
                             .textScanLines = 400,
                             .modes = mcgaModes,
                             .memory = {kb(0xA000, 64), kb(0xB800, 32)},
                             .timing = vgaTiming};

constexpr AdapterTraits vgaColour{.attributeController = true,
                                  .dac = true,
                                  .vga = true,
                                  .fontLoading = true,
                                  .answersCharInfo = true,
                                  .answersEgaInfo = true,
                                  .answersVgaServices = true,
                                  .optionRom = true,
                                  .displayCode = 0x08,
                                  .textScanLines = 400,
                                  .memorySizeCode = 3,
                                  .egaSwitches = 0xF9,
                                  .modes = vgaModes,
                                  .memory = {kb(0xA000, 64), kb(0xB800, 32)},
                                  .timing = vgaTiming};

constexpr AdapterTraits vgaMono{.monoDisplay = true,
                                .attributeController = true,
                                .dac = true,
                                .vga = true,
                                .fontLoading = true,
                                .answersCharInfo = true,
                                .answersEgaInfo = true,
                                .answersVgaServices = true,
                                .optionRom = true,
                                .displayCode = 0x07,
                                .textScanLines = 400,
                                .memorySizeCode = 3,
                                .egaSwitches = 0xFB,
                                .modes = vgaModes,
                                .memory = {kb(0xA000, 64), kb(0xB000, 32)},
                                .timing = vgaTiming};

// Nothing at all: no memory, no ports, no ROM, no modes. Its timing is never read.
constexpr AdapterTraits none{.timing = cgaTiming};

}  // namespace

const AdapterTraits& traitsOf(Adapter a) {
    switch (a) {
        case Adapter::Mda:
            return mda;
        case Adapter::Hercules:
            return hercules;
        case Adapter::Cga:
            return cga;
        case Adapter::EgaColour:
            return egaColour;
        case Adapter::EgaMono:
            return egaMono;
        case Adapter::Mcga:
            return mcga;
        case Adapter::VgaColour:
            return vgaColour;
        case Adapter::VgaMono:
            return vgaMono;
        case Adapter::None:
            break;
    }
    return none;
}

}  // namespace machine
