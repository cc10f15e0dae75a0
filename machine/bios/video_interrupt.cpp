#include <memory>

#include "machine/bios/video_bios.h"
#include "machine/core/machine.h"
#include "machine/video/video_adapter.h"

namespace machine {

// The video BIOS on interrupt 10h, over the adapter the video room installed, and its
// power-on mode set, which leaves the display as DOS finds it.
void installVideoBios(Machine& m) {
    VideoBios& bios = m.own(std::make_unique<VideoBios>(m.videoAdapter()));
    bios.start();
    m.addSyncHook([&bios] { bios.syncCursor(); });
    m.hookInterrupt(0x10, [&bios](Registers& r) { return bios.handle(r); });
}

}  // namespace machine
