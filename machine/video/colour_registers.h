#pragma once
#include <array>
#include <cstdint>

namespace machine {

// The adapter's colour registers: the attribute controller's palette, the DAC and its ports,
// the pel mask and the border. Only the card holds them; the BIOS reaches them through its
// palette calls as a program does through the ports, and the BIOS data area has no copy.
struct ColourRegisters {
    // The attribute controller's palette: text colour 0-15 to DAC register.
    std::array<uint8_t, 16> attributePalette{0,  1,  2,  3,  4,  5,  20, 7,
                                             56, 57, 58, 59, 60, 61, 62, 63};
    // DAC registers, 6-bit red, green, blue.
    std::array<std::array<uint8_t, 3>, 256> dac{};

    // DAC port state: index register and which colour component the next data access takes.
    uint8_t dacReadIndex = 0, dacWriteIndex = 0;
    uint8_t dacReadComponent = 0, dacWriteComponent = 0;
    // A written entry changes only when its blue arrives; red and green wait here till then.
    std::array<uint8_t, 3> dacWriteLatch{};
    bool dacLastSetRead = false;  // the last index written was the read index (3C7h reads 3)
    uint8_t pelMask = 0xFF;
    uint8_t overscan = 0;  // border colour (attribute controller register 11h)
};

}  // namespace machine
