#include "machine/video/planar_memory.h"

#include <cstring>

namespace machine {

namespace {

constexpr uint8_t mapMaskRegister = 0x02;

uint8_t rotateRight(uint8_t v, int by) {
    return static_cast<uint8_t>((v >> by) | (v << ((8 - by) & 7)));
}

uint8_t allOrNone(uint8_t bits, int plane) {
    return ((bits >> plane) & 1) != 0 ? 0xFF : 0x00;
}

}  // namespace

PlanarMemory::PlanarMemory(const std::array<uint8_t, 5>& sequencer,
                           const std::array<uint8_t, gc::count>& graphics)
    : sequencer_(sequencer), graphics_(graphics) {
    for (auto& p : planes_)
        p.assign(planeBytes, 0);
}

void PlanarMemory::clear() {
    for (auto& p : planes_)
        std::memset(p.data(), 0, planeBytes);
}

uint8_t PlanarMemory::load(uint32_t offset) {
    offset %= planeBytes;
    for (int p = 0; p < 4; ++p)
        latches_[p] = planes_[p][offset];
    if ((graphics_[gc::mode] & 0x08) != 0)
        return colourCompare();
    return latches_[graphics_[gc::readMapSelect] & 3];
}

// Read mode 1: a bit for each pixel whose colour, in the planes the don't-care register keeps,
// is the compare colour.
uint8_t PlanarMemory::colourCompare() const {
    uint8_t differs = 0;
    for (int p = 0; p < 4; ++p) {
        if (((graphics_[gc::colourDontCare] >> p) & 1) != 0)
            differs = static_cast<uint8_t>(
                differs | (latches_[p] ^ allOrNone(graphics_[gc::colourCompare], p)));
    }
    return static_cast<uint8_t>(~differs);
}

void PlanarMemory::store(uint32_t offset, uint8_t value) {
    offset %= planeBytes;
    const uint8_t mapMask = sequencer_[mapMaskRegister];
    for (int p = 0; p < 4; ++p) {
        if (((mapMask >> p) & 1) != 0)
            planes_[p][offset] = writeData(p, value);
    }
}

// What a store puts into one plane: the data of the write mode, combined with the latch by
// the function (replace, AND, OR, XOR), the bit mask keeping the latch's bits elsewhere.
uint8_t PlanarMemory::writeData(int plane, uint8_t value) const {
    const uint8_t latch = latches_[plane];
    const uint8_t rotated = rotateRight(value, graphics_[gc::dataRotate] & 7);
    const uint8_t setReset = allOrNone(graphics_[gc::setReset], plane);
    uint8_t data = 0, mask = graphics_[gc::bitMask];
    switch (graphics_[gc::mode] & 3) {
        case 0:
            data = ((graphics_[gc::enableSetReset] >> plane) & 1) != 0 ? setReset : rotated;
            break;
        case 1:
            return latch;
        case 2:
            data = allOrNone(value, plane);
            break;
        default:  // 3: the set/reset colour where the rotated byte, under the bit mask, has ones
            data = setReset;
            mask = static_cast<uint8_t>(mask & rotated);
            break;
    }
    switch ((graphics_[gc::dataRotate] >> 3) & 3) {
        case 1:
            data &= latch;
            break;
        case 2:
            data |= latch;
            break;
        case 3:
            data ^= latch;
            break;
        default:
            break;
    }
    return static_cast<uint8_t>((data & mask) | (latch & ~mask));
}

}  // namespace machine
