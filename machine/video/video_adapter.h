#pragma once
#include <array>
#include <cstdint>

#include "machine/video/adapter.h"
#include "machine/video/video_memory.h"
#include "machine/video/video_state.h"

namespace machine {

class Machine;

// Attribute controller registers beyond the 16 palette registers (which live in VideoState).
namespace attr {
constexpr uint8_t modeControl = 0x10;  // bit 3: attribute bit 7 blinks
constexpr uint8_t overscan = 0x11;
constexpr uint8_t colourPlaneEnable = 0x12;
constexpr uint8_t panning = 0x13;
constexpr uint8_t colourSelect = 0x14;
constexpr uint8_t count = 0x15;
constexpr uint8_t blinkBit = 0x08;
}  // namespace attr

// Register files of the adapter that nothing shows yet but that programs write and may read
// back: the CRT controller, sequencer (its map mask will steer planar graphics), graphics
// controller, and the CGA and Hercules control registers.
struct AdapterRegisters {
    std::array<uint8_t, 0x19> crtc{};
    std::array<uint8_t, 5> sequencer{0x03, 0x00, 0x03, 0x00, 0x02};
    std::array<uint8_t, 9> graphics{};
    uint8_t crtcIndex = 0, sequencerIndex = 0, graphicsIndex = 0;
    std::array<uint8_t, attr::count - attr::modeControl> attributeExtra{0x0C, 0x00, 0x0F, 0x08,
                                                                        0x00};
    uint8_t attributeIndex = 0;
    bool attributeExpectsData = false;  // the 3C0h flip-flop; a status read resets it to index
    uint8_t miscOutput = 0x67;
    uint8_t modeControl = 0x29;   // CGA 3D8h, MDA and Hercules 3B8h
    uint8_t colourSelect = 0x30;  // CGA 3D9h
    uint8_t herculesConfig = 0;   // 3BFh: bit 0 graphics allowed, bit 1 second page
};

// The display hardware of the machine's adapter: what both the BIOS and the ports act on.
class VideoAdapter {
  public:
    explicit VideoAdapter(Machine& m);

    Machine& machine() { return m_; }
    const AdapterTraits& traits() const { return traits_; }
    VideoState& state();
    AdapterRegisters& registers() { return regs_; }
    const VideoMemoryMap& memoryMap() const { return memory_; }

    // Attribute bit 7: blink (true) or bright backgrounds, in every register that holds it.
    void setBlinking(bool on);
    // Attribute controller registers 00h-14h.
    void setAttributeRegister(uint8_t index, uint8_t value);
    uint8_t attributeRegister(uint8_t index);
    // The attribute palette and colour registers that a text mode loads.
    void loadTextPalette(bool colourMode);
    // Decodes video memory for a mode whose memory starts at `segment`.
    void mapMemoryFor(uint16_t segment);

    // The CRT controller's I/O base now: 3B4h for monochrome modes, 3D4h for colour ones.
    uint16_t crtcBase() const { return crtcBase_; }
    void setCrtcBase(uint16_t base) { crtcBase_ = base; }
    // One read of the input status port: takes the bus time of an I/O instruction.
    uint8_t readStatus();

  private:
    Machine& m_;
    const AdapterTraits& traits_;
    AdapterRegisters regs_;
    VideoMemoryMap memory_;
    uint16_t crtcBase_;
};

}  // namespace machine
