#include <cstring>
#include <memory>

#include "machine/bios/video_bios.h"
#include "machine/core/machine.h"
#include "machine/video/adapter_ports.h"
#include "machine/video/video_adapter.h"

namespace machine {

namespace {
constexpr uint32_t optionRomArea = 0xC0000, optionRomBytes = 0x8000;
}  // namespace

// The configured display adapter: its ports, its memory, its BIOS on interrupt 10h, and the
// power-on mode set that leaves the display as DOS finds it.
void installVideo(Machine& m) {
    VideoAdapter& adapter = m.own(std::make_unique<VideoAdapter>(m));
    m.setVideoAdapter(adapter);
    VideoBios& bios = m.own(std::make_unique<VideoBios>(adapter));
    mapAdapterPorts(adapter);
    // Without an option ROM nothing answers at C000h: the bus reads as all ones.
    if (!adapter.traits().optionRom)
        std::memset(m.linear(optionRomArea), 0xFF, optionRomBytes);
    bios.start();
    installOpenBus(m, adapter.memoryMap());
    m.addSyncHook([&bios] { bios.syncCursor(); });
    // The planes take the program's stores at its waits, where the display is looked at;
    // the map mask and the mode set make them take what came before themselves. Looking
    // at every port access would cost a 64 KB comparison each time.
    m.addSyncHook([&m, &adapter, waitsSeen = ~uint64_t{0}]() mutable {
        if (m.waitCount() == waitsSeen)
            return;
        waitsSeen = m.waitCount();
        adapter.planes().collect();
    });
    m.hookInterrupt(0x10, [&bios](Registers& r) { return bios.handle(r); });
}

}  // namespace machine
