#include "machine/video/video_memory.h"

#include "machine/core/machine.h"

namespace machine {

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

}  // namespace machine
