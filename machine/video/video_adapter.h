#pragma once
#include <array>
#include <cstdint>

#include "machine/video/adapter.h"
#include "machine/video/planar_memory.h"
#include "machine/video/video_memory.h"
#include "machine/video/video_modes.h"
#include "machine/video/video_state.h"

namespace machine {

class Machine;

// Attribute controller registers beyond the 16 palette registers (which live in ColourRegisters).
namespace attr {
constexpr uint8_t modeControl = 0x10;  // bit 3: attribute bit 7 blinks
constexpr uint8_t overscan = 0x11;
constexpr uint8_t colourPlaneEnable = 0x12;
constexpr uint8_t panning = 0x13;
constexpr uint8_t colourSelect = 0x14;
constexpr uint8_t count = 0x15;
constexpr uint8_t blinkBit = 0x08;
}  // namespace attr

// Sequencer registers.
namespace seq {
constexpr uint8_t mapMask = 0x02;  // the planes a CPU write reaches
}  // namespace seq

// Mode control bits of the CGA (3D8h), the MDA and the Hercules card (3B8h).
namespace modectl {
constexpr uint8_t graphics = 0x02;
constexpr uint8_t monochrome = 0x04;  // no colour burst
constexpr uint8_t videoOn = 0x08;
constexpr uint8_t blink = 0x20;
constexpr uint8_t herculesPage2 = 0x80;  // shows the page at B800h
}  // namespace modectl

// The Hercules configuration switch (3BFh).
namespace herccfg {
constexpr uint8_t allowGraphics = 0x01;
constexpr uint8_t allowPage2 = 0x02;
}  // namespace herccfg

// Register files of the adapter that programs write and may read back: the CRT controller,
// sequencer (its map mask steers planar writes), graphics controller, and the CGA and
// Hercules control registers.
struct AdapterRegisters {
    std::array<uint8_t, 0x19> crtc{};
    std::array<uint8_t, 5> sequencer{0x03, 0x00, 0x03, 0x00, 0x02};
    // The graphics controller as a mode set leaves it: stores reach every bit (bit mask FFh).
    std::array<uint8_t, gc::count> graphics{0, 0, 0, 0, 0, 0, 0, 0x0F, 0xFF};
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
    // The display's state: the BIOS works on its mirror, the ports and the palette calls on
    // the colour registers.
    VideoState& state();
    BiosVideoMirror& biosMirror() { return state(); }
    ColourRegisters& colours() { return state(); }
    AdapterRegisters& registers() { return regs_; }
    const AdapterRegisters& registers() const { return regs_; }
    const VideoMemoryMap& memoryMap() const { return memory_; }

    // Attribute bit 7: blink (true) or bright backgrounds, in every register that holds it.
    void setBlinking(bool on);
    // Attribute controller registers 00h-14h.
    void setAttributeRegister(uint8_t index, uint8_t value);
    uint8_t attributeRegister(uint8_t index);
    // The attribute palette and colour registers that a text mode loads.
    void loadTextPalette(bool colourMode);
    // Decodes video memory for a mode whose memory starts at `segment`: the machine's video
    // range becomes video memory where the adapter answers, absent elsewhere, and the planes'
    // window at A000h while they are on.
    void mapMemoryFor(uint16_t segment);
    // What a mode set does to the hardware beyond the BIOS data: the planes on or off, the
    // map mask and the graphics controller, and the mode's default palette (attribute
    // registers, DAC).
    void setUpMode(const VideoMode& mode);

    // The four planes behind A000h, on in the EGA's and VGA's 16-colour modes.
    PlanarMemory& planes() { return planes_; }
    const PlanarMemory& planes() const { return planes_; }

    // Hercules: the mode control (3B8h) and configuration switch (3BFh), which together decide
    // whether the display shows graphics.
    void writeModeControl(uint8_t value);
    void writeHerculesConfig(uint8_t value);

    // The CRT controller's I/O base now: 3B4h for monochrome modes, 3D4h for colour ones.
    uint16_t crtcBase() const { return crtcBase_; }
    void setCrtcBase(uint16_t base) { crtcBase_ = base; }
    // One read of the input status port: takes the bus time of an I/O instruction.
    uint8_t readStatus();

  private:
    void showHerculesGraphics();
    void mapVideoRange();

    Machine& m_;
    const AdapterTraits& traits_;
    AdapterRegisters regs_;
    VideoMemoryMap memory_;
    PlanarMemory planes_;
    uint16_t crtcBase_;
};

}  // namespace machine
