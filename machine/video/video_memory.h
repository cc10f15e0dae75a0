#pragma once
#include <array>
#include <cstdint>

#include "machine/video/adapter.h"

namespace machine {

class Machine;

// Which parts of the video range A000h-BFFFh the adapter answers. The rest is open bus and
// reads as FFh: the machine has no bus to float, so what a program writes there is wiped
// again as the machine syncs.
class VideoMemoryMap {
  public:
    static constexpr uint32_t rangeStart = 0xA0000, rangeBytes = 0x20000;

    // The adapter's own windows, plus the mode's segment where the adapter maps its memory
    // there only for that mode (a VGA in mode 7 answers at B000h).
    void decode(const AdapterTraits& traits, uint16_t modeSegment);
    bool present(uint32_t linearAddress) const;

    // Puts FFh back into the absent parts. `everything` false does only the first bytes of each
    // absent 16 KB block, where memory probes write, so that it can run at every sync.
    void wipeAbsent(uint8_t* memory, bool everything) const;
    // Puts FFh back around one address, if nothing is there: what the program reaches next
    // through a pointer it asks for reads as open bus, however soon after its store.
    void wipeAt(uint8_t* memory, uint32_t linearAddress) const;

  private:
    static constexpr uint32_t slotBytes = 0x800;
    static constexpr uint32_t slots = rangeBytes / slotBytes;
    void mark(uint16_t segment, uint32_t bytes);

    std::array<bool, slots> present_{};
};

// Installs what keeps absent video memory reading FFh: a sync hook, and a look at every
// pointer the program asks for into the video range.
void installOpenBus(Machine& m, const VideoMemoryMap& map);

}  // namespace machine
