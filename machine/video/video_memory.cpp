#include "machine/video/video_memory.h"

#include <cstring>
#include <memory>

#include "machine/core/machine.h"

namespace machine {

namespace {
constexpr uint32_t probeBytes = 256;
constexpr uint32_t blockBytes = 0x4000;
// How much machine time may pass between two complete wipes.
constexpr uint64_t fullWipeIntervalUs = 1000;
}  // namespace

void VideoMemoryMap::mark(uint16_t segment, uint32_t bytes) {
    const uint32_t start = static_cast<uint32_t>(segment) << 4;
    for (uint32_t a = start; a < start + bytes; a += slotBytes) {
        if (a >= rangeStart && a < rangeStart + rangeBytes)
            present_[(a - rangeStart) / slotBytes] = true;
    }
}

void VideoMemoryMap::decode(const AdapterTraits& traits, uint16_t modeSegment) {
    present_.fill(false);
    for (const auto& w : traits.memory)
        mark(w.segment, w.bytes);
    if (!present(linearAddress(modeSegment, 0)))
        mark(modeSegment, 0x8000);
}

bool VideoMemoryMap::present(uint32_t linearAddress) const {
    if (linearAddress < rangeStart || linearAddress >= rangeStart + rangeBytes)
        return true;
    return present_[(linearAddress - rangeStart) / slotBytes];
}

void VideoMemoryMap::wipeAbsent(uint8_t* memory, bool everything) const {
    for (uint32_t slot = 0; slot < slots; ++slot) {
        if (present_[slot])
            continue;
        const uint32_t offset = slot * slotBytes;
        if (everything) {
            std::memset(memory + rangeStart + offset, 0xFF, slotBytes);
        } else if (offset % blockBytes == 0) {
            std::memset(memory + rangeStart + offset, 0xFF, probeBytes);
        }
    }
}

void VideoMemoryMap::wipeAt(uint8_t* memory, uint32_t linearAddress) const {
    if (present(linearAddress))
        return;
    const uint32_t slot = (linearAddress - rangeStart) / slotBytes;
    std::memset(memory + rangeStart + slot * slotBytes, 0xFF, slotBytes);
}

void installOpenBus(Machine& m, const VideoMemoryMap& map) {
    m.setOpenBus([&m, &map](uint32_t address) { map.wipeAt(m.memory(), address); });
    auto lastFullWipe = std::make_shared<uint64_t>(0);
    map.wipeAbsent(m.memory(), true);
    m.addSyncHook([&m, &map, lastFullWipe] {
        const uint64_t now = m.clock().elapsedUs();
        const bool everything = now - *lastFullWipe >= fullWipeIntervalUs;
        if (everything)
            *lastFullWipe = now;
        map.wipeAbsent(m.memory(), everything);
    });
}

}  // namespace machine
