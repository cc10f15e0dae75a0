#pragma once
#include <array>
#include <cstdint>

#include "machine/video/adapter.h"

namespace machine {

class Machine;

// Which parts of the video range A000h-BFFFh the adapter answers. The rest is open bus: the
// adapter maps it as absent memory, which reads FFh and loses what is stored there.
class VideoMemoryMap {
  public:
    static constexpr uint32_t rangeStart = 0xA0000, rangeBytes = 0x20000;

    // The adapter's own windows, plus the mode's segment where the adapter maps its memory
    // there only for that mode (a VGA in mode 7 answers at B000h).
    void decode(const AdapterTraits& traits, uint16_t modeSegment);
    bool present(uint32_t linearAddress) const;

  private:
    static constexpr uint32_t slotBytes = 0x800;
    static constexpr uint32_t slots = rangeBytes / slotBytes;
    void mark(uint16_t segment, uint32_t bytes);

    std::array<bool, slots> present_{};
};

}  // namespace machine
