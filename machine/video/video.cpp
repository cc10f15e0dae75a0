#include <cstring>
#include <memory>

#include "machine/core/machine.h"
#include "machine/video/adapter_ports.h"
#include "machine/video/video_adapter.h"

namespace machine {

namespace {
constexpr uint32_t optionRomArea = 0xC0000, optionRomBytes = 0x8000;
}  // namespace

// The configured display adapter: its ports and its memory. Its BIOS comes from bios/
// (installVideoBios).
void installVideo(Machine& m) {
    VideoAdapter& adapter = m.own(std::make_unique<VideoAdapter>(m));
    m.setVideoAdapter(adapter);
    mapAdapterPorts(adapter);
    // The option ROM holds what the BIOS places there (installVideoBios, next); without one
    // nothing answers at C000h.
    if (adapter.traits().optionRom) {
        m.mapMemory(optionRomArea, optionRomBytes, MemoryKind::Rom);
    } else {
        std::memset(m.linear(optionRomArea), 0xFF, optionRomBytes);
        m.mapMemory(optionRomArea, optionRomBytes, MemoryKind::Absent);
    }
}

}  // namespace machine
