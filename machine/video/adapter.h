#pragma once
#include <array>
#include <cstdint>

#include "machine/core/config.h"

namespace machine {

// A window of the address space that an adapter decodes as video memory.
struct MemoryWindow {
    uint16_t segment = 0;
    uint32_t bytes = 0;  // 0: the slot is unused
};

// Frame timing of the adapter's display, for the CRT status port.
struct RetraceTiming {
    uint32_t frameNs;          // one whole frame
    uint32_t verticalBlankNs;  // the end of each frame is the vertical retrace
    uint32_t lineNs;           // one scan line
    uint32_t horizontalBlankNs;
};

// What sets the adapters apart, in one place, so that the BIOS and the ports ask rather than
// test adapter names all over.
struct AdapterTraits {
    bool monoDisplay = false;              // a monochrome monitor: CRTC at 3B4h, start-up mode 7
    bool hercules = false;                 // status bit 7 toggles with the vertical retrace
    bool attributeController = false;      // EGA and VGA: palette registers, 1000h-1003h
    bool dac = false;                      // VGA and MCGA: colour registers behind 3C6h-3C9h
    bool vga = false;                      // VGA register read-back and BIOS extensions
    bool fontLoading = false;              // EGA and VGA: 11h can change the character height
    bool answersCharInfo = false;          // 1130h
    bool answersEgaInfo = false;           // 12h BL=10h
    bool answersVgaServices = false;       // 1Ah display combination, 1Bh state information
    bool optionRom = false;                // 55h AAh at C000:0000
    bool cgaPorts = false;                 // mode control (3D8h or 3B8h), colour select (3D9h)
    uint8_t displayCode = 0;               // 1Ah active display combination code
    uint16_t textScanLines = 200;          // scan lines of the text modes: 200, 350 or 400
    uint8_t memorySizeCode = 0;            // 12h BL: 0 = 64K ... 3 = 256K
    uint8_t egaSwitches = 0;               // BDA 0088h: feature bits (high nibble), switches (low)
    uint32_t modes = 0;                    // bit n: BIOS mode n can be set (modes 00h to 1Fh)
    std::array<MemoryWindow, 2> memory{};  // always decoded, whatever the mode
    RetraceTiming timing{};
};

const AdapterTraits& traitsOf(Adapter a);

}  // namespace machine
