#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "machine/core/address_space.h"

namespace machine {

// Graphics controller registers that steer the CPU's loads and stores in the planar modes.
namespace gc {
constexpr uint8_t setReset = 0x00;
constexpr uint8_t enableSetReset = 0x01;
constexpr uint8_t colourCompare = 0x02;
constexpr uint8_t dataRotate = 0x03;  // bits 0-2 the rotation, bits 3-4 the function
constexpr uint8_t readMapSelect = 0x04;
constexpr uint8_t mode = 0x05;  // bits 0-1 the write mode, bit 3 the read mode
constexpr uint8_t colourDontCare = 0x07;
constexpr uint8_t bitMask = 0x08;
constexpr uint8_t count = 0x09;
}  // namespace gc

// The four bit planes of an EGA or VGA in its 16-colour modes, each 64 KB of its own, behind
// the CPU's one window at A000h. Every load and store reaches them as it is made, steered by
// the sequencer's map mask and the graphics controller as the program set them: a store goes
// into the planes the map mask enables, through the write mode (0 to 3: the byte rotated, set
// and reset, combined with the latches, under the bit mask; the latches; a colour), and a load
// fills the four latches and gives the plane the read map selects, or the colour compare.
class PlanarMemory final : public BusDevice {
  public:
    static constexpr uint32_t planeBytes = 0x10000;

    PlanarMemory(const std::array<uint8_t, 5>& sequencer,
                 const std::array<uint8_t, gc::count>& graphics);

    bool active() const { return active_; }
    // On: the window at A000h is the planes'; off: that memory holds plain bytes.
    void setActive(bool on) { active_ = on; }
    // Every plane to zero.
    void clear();

    uint8_t load(uint32_t offset) override;
    void store(uint32_t offset, uint8_t value) override;

    const uint8_t* plane(int p) const { return planes_[p & 3].data(); }

  private:
    uint8_t writeData(int plane, uint8_t value) const;
    uint8_t colourCompare() const;

    const std::array<uint8_t, 5>& sequencer_;
    const std::array<uint8_t, gc::count>& graphics_;
    std::array<std::vector<uint8_t>, 4> planes_;
    std::array<uint8_t, 4> latches_{};
    bool active_ = false;
};

}  // namespace machine
