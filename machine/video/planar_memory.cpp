#include "machine/video/planar_memory.h"

#include <cstring>

namespace machine {

namespace {
// Stores come in runs; whole blocks that did not change are passed over at memcmp's pace.
constexpr uint32_t blockBytes = 64;
}  // namespace

PlanarMemory::PlanarMemory(uint8_t* window) : window_(window), held_(planeBytes, 0) {
    for (auto& p : planes_)
        p.assign(planeBytes, 0);
}

void PlanarMemory::setActive(bool on, uint8_t mapMask) {
    if (active_)
        collect();
    active_ = on;
    mask_ = mapMask & 0x0F;
    if (on)
        refill();
}

void PlanarMemory::setMapMask(uint8_t mask) {
    if (!active_) {
        mask_ = mask & 0x0F;
        return;
    }
    collect();
    mask_ = mask & 0x0F;
    refill();
}

void PlanarMemory::collect() {
    if (!active_)
        return;
    for (uint32_t block = 0; block < planeBytes; block += blockBytes) {
        if (std::memcmp(window_ + block, held_.data() + block, blockBytes) == 0)
            continue;
        for (uint32_t i = block; i < block + blockBytes; ++i) {
            const uint8_t v = window_[i];
            if (v == held_[i])
                continue;
            held_[i] = v;
            for (int p = 0; p < 4; ++p) {
                if ((mask_ >> p) & 1)
                    planes_[p][i] = v;
            }
        }
    }
}

void PlanarMemory::clear() {
    for (auto& p : planes_)
        std::memset(p.data(), 0, planeBytes);
    if (active_)
        refill();
}

void PlanarMemory::refill() {
    int lowest = 0;
    while (lowest < 4 && ((mask_ >> lowest) & 1) == 0)
        ++lowest;
    const uint8_t* from = planes_[lowest < 4 ? lowest : 0].data();
    std::memcpy(window_, from, planeBytes);
    std::memcpy(held_.data(), from, planeBytes);
}

}  // namespace machine
