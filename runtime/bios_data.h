#pragma once
#include <cstdint>

#include "runtime/system.h"

namespace rt {

// The BIOS data area as programs read it: offsets in segment 0040h.
namespace bios_data {
constexpr uint16_t segment = 0x40;
constexpr uint16_t keyboardFlags = 0x17;  // bit 0 right Shift, 1 left Shift, 2 Ctrl, 3 Alt
constexpr uint16_t videoMode = 0x49;
constexpr uint16_t columns = 0x4A;
constexpr uint16_t pageStart = 0x4E;
constexpr uint16_t activePage = 0x62;
constexpr uint16_t tickCount = 0x6C;  // 32 bits, 18.2 a second, from midnight
constexpr uint16_t lastRow = 0x84;
}  // namespace bios_data

inline uint8_t biosByte(uint16_t offset) {
    return *realPtr(bios_data::segment, offset);
}

inline uint16_t biosWord(uint16_t offset) {
    const uint8_t* p = realPtr(bios_data::segment, offset);
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

inline uint32_t biosDoubleWord(uint16_t offset) {
    return biosWord(offset) | static_cast<uint32_t>(biosWord(static_cast<uint16_t>(offset + 2)))
                                  << 16;
}

}  // namespace rt
