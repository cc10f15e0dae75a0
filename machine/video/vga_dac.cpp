#include "machine/video/vga_dac.h"

namespace machine {

void dacSetReadIndex(ColourRegisters& v, uint8_t index) {
    v.dacReadIndex = index;
    v.dacReadComponent = 0;
    v.dacLastSetRead = true;
}

void dacSetWriteIndex(ColourRegisters& v, uint8_t index) {
    v.dacWriteIndex = index;
    v.dacWriteComponent = 0;
    v.dacLastSetRead = false;
}

uint8_t dacReadData(ColourRegisters& v) {
    const uint8_t value = v.dac[v.dacReadIndex][v.dacReadComponent];
    if (++v.dacReadComponent == 3) {
        v.dacReadComponent = 0;
        ++v.dacReadIndex;
    }
    return value;
}

void dacWriteData(ColourRegisters& v, uint8_t value) {
    v.dacWriteLatch[v.dacWriteComponent] = value & 0x3F;
    if (++v.dacWriteComponent == 3) {
        v.dac[v.dacWriteIndex] = v.dacWriteLatch;
        v.dacWriteComponent = 0;
        ++v.dacWriteIndex;
    }
}

uint8_t dacState(const ColourRegisters& v) {
    return v.dacLastSetRead ? 3 : 0;
}

}  // namespace machine
