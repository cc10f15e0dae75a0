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
    bios.start();
    // The option ROM holds what the BIOS placed there; without one nothing answers at C000h.
    if (adapter.traits().optionRom) {
        m.mapMemory(optionRomArea, optionRomBytes, MemoryKind::Rom);
    } else {
        std::memset(m.linear(optionRomArea), 0xFF, optionRomBytes);
        m.mapMemory(optionRomArea, optionRomBytes, MemoryKind::Absent);
    }
    m.addSyncHook([&bios] { bios.syncCursor(); });
    m.hookInterrupt(0x10, [&bios](Registers& r) { return bios.handle(r); });
}

}  // namespace machine
