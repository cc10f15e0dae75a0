#include "machine/video/adapter.h"

namespace machine {

namespace {

constexpr uint32_t modeBit(int mode) {
    return 1u << mode;
}

// Text modes only for now. Graphics modes join here as they are built: 04h-06h on CGA, EGA,
// MCGA and VGA; 0Dh, 0Eh, 10h on EGA colour and VGA; 0Fh on EGA mono and VGA; 11h and 13h on
// MCGA and VGA; 12h on VGA. (Hercules graphics is not a BIOS mode: programs set it through
// the ports.)
constexpr uint32_t colourTextModes = modeBit(0) | modeBit(1) | modeBit(2) | modeBit(3);
constexpr uint32_t monoTextModes = modeBit(7);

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
                            .modes = colourTextModes,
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
                                  .modes = colourTextModes,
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
                                .modes = monoTextModes,
                                .memory = {kb(0xA000, 64), kb(0xB000, 32)},
                                .timing = monoTiming};

// The MCGA has no option ROM: its BIOS is part of the system board's.
constexpr AdapterTraits mcga{.dac = true,
                             .answersCharInfo = true,
                             .answersVgaServices = true,
                             .cgaPorts = true,
                             .displayCode = 0x0C,
                             .textScanLines = 400,
                             .modes = colourTextModes,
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
                                  .modes = colourTextModes | monoTextModes,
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
                                .modes = colourTextModes | monoTextModes,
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
