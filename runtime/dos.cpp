#include "runtime/dos.h"

#include <cstring>

#include "runtime/system.h"

namespace rt {

uint8_t* transferBuffer() {
    return realPtr(transferSegment, 0);
}

uint16_t getFileAttr(const ShortString& name, uint16_t& attr) {
    uint8_t* buffer = transferBuffer();
    std::memcpy(buffer, name.data(), name.length());
    buffer[name.length()] = 0;
    Registers r;
    r.ax = 0x4300;
    r.ds = transferSegment;
    r.dx = 0;
    intr(0x21, r);
    if (r.carry())
        return r.ax;
    attr = r.cx;
    return 0;
}

}  // namespace rt
