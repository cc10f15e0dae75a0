#include "runtime/dos.h"

#include <cstring>

#include "runtime/system.h"

namespace rt {

uint8_t* transferBuffer() {
    return realPtr(transferSegment(), 0);
}

uint16_t getFileAttr(const ShortString& name, uint16_t& attr) {
    uint8_t* buffer = transferBuffer();
    std::memcpy(buffer, name.data(), name.length());
    buffer[name.length()] = 0;
    Registers r;
    r.ax = 0x4300;
    r.ds = transferSegment();
    r.dx = 0;
    intr(0x21, r);
    if (r.carry())
        return r.ax;
    attr = r.cx;
    return 0;
}

}  // namespace rt

namespace rt {

void getIntVec(uint8_t vector, uint16_t& segment, uint16_t& offset) {
    Registers r;
    r.ax = static_cast<uint16_t>(0x3500 | vector);
    intr(0x21, r);
    segment = r.es;
    offset = r.bx;
}

void setIntVec(uint8_t vector, uint16_t segment, uint16_t offset) {
    Registers r;
    r.ax = static_cast<uint16_t>(0x2500 | vector);
    r.ds = segment;
    r.dx = offset;
    intr(0x21, r);
}

uint16_t getDeviceInfo(uint16_t handle, uint16_t& info) {
    Registers r;
    r.ax = 0x4400;
    r.bx = handle;
    intr(0x21, r);
    if (r.carry())
        return r.ax;
    info = r.dx;
    return 0;
}

uint16_t setDeviceInfo(uint16_t handle, uint16_t info) {
    Registers r;
    r.ax = 0x4401;
    r.bx = handle;
    r.dx = info & 0x00FF;  // the high byte must be 0 when it is set
    intr(0x21, r);
    return r.carry() ? r.ax : 0;
}

}  // namespace rt
