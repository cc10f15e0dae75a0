#pragma once
// Only the C header: the picture program's display code includes this for real DOS too, built
// freestanding with no C++ library.
#include <stdint.h>

// The register record of a real-mode software interrupt: what goes in before the call and what
// the handler leaves there. Byte halves are reached through accessors. The machine answers
// interrupts with it, the run-time hands it to programs and the picture program's PC passes it
// on, all the one record, so nothing copies it from one form into another on the way.
namespace cpu {

struct Registers {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
    uint16_t si = 0, di = 0, bp = 0;
    uint16_t ds = 0, es = 0;
    uint16_t flags = 0;

    static constexpr uint16_t carryFlag = 0x0001;
    static constexpr uint16_t zeroFlag = 0x0040;

    uint8_t al() const { return low(ax); }
    uint8_t ah() const { return high(ax); }
    uint8_t bl() const { return low(bx); }
    uint8_t bh() const { return high(bx); }
    uint8_t cl() const { return low(cx); }
    uint8_t ch() const { return high(cx); }
    uint8_t dl() const { return low(dx); }
    uint8_t dh() const { return high(dx); }

    void setAl(uint8_t v) { setLow(ax, v); }
    void setAh(uint8_t v) { setHigh(ax, v); }
    void setBl(uint8_t v) { setLow(bx, v); }
    void setBh(uint8_t v) { setHigh(bx, v); }
    void setCl(uint8_t v) { setLow(cx, v); }
    void setCh(uint8_t v) { setHigh(cx, v); }
    void setDl(uint8_t v) { setLow(dx, v); }
    void setDh(uint8_t v) { setHigh(dx, v); }

    bool carry() const { return (flags & carryFlag) != 0; }
    void setCarry(bool on) { flags = on ? (flags | carryFlag) : (flags & ~carryFlag); }
    bool zero() const { return (flags & zeroFlag) != 0; }
    void setZero(bool on) { flags = on ? (flags | zeroFlag) : (flags & ~zeroFlag); }

  private:
    static uint8_t low(uint16_t r) { return static_cast<uint8_t>(r & 0xFF); }
    static uint8_t high(uint16_t r) { return static_cast<uint8_t>(r >> 8); }
    static void setLow(uint16_t& r, uint8_t v) { r = static_cast<uint16_t>((r & 0xFF00) | v); }
    static void setHigh(uint16_t& r, uint8_t v) {
        r = static_cast<uint16_t>((r & 0x00FF) | (v << 8));
    }
};

}  // namespace cpu
