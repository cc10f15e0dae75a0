#pragma once
#include <array>
#include <cstdint>
#include <vector>

namespace machine {

// The four bit planes of an EGA or VGA in its 16-colour modes, each 64 KB of its own, behind
// the CPU's one window at A000h. A write into the window reaches every plane the sequencer's
// map mask enables (write mode 0, all bits, no set/reset).
//
// There is no CPU to watch the program's stores, so the planes take them when the machine
// looks: when the map mask changes, at a mode set and at the program's waits (where the
// display is read). A byte of the window that differs from what the window held goes into
// the planes enabled since the last look. After a look the window holds the lowest enabled
// plane (plane 0 when none is), so a read gives that plane, and a store the look cannot tell
// from what was there already is one that changes that plane in nothing. Only a store with
// several planes enabled that differ there, of the lowest one's value, goes unseen by the
// others.
class PlanarMemory {
  public:
    static constexpr uint32_t planeBytes = 0x10000;

    explicit PlanarMemory(uint8_t* window);

    bool active() const { return active_; }
    // On: the window is the planes' (with the map mask as it is); off: plain memory.
    void setActive(bool on, uint8_t mapMask);
    void setMapMask(uint8_t mask);
    // Takes the program's stores into the window since the last look.
    void collect();
    // Every plane and the window to zero.
    void clear();

    const uint8_t* plane(int p) const { return planes_[p & 3].data(); }

  private:
    void refill();

    uint8_t* window_;
    std::array<std::vector<uint8_t>, 4> planes_;
    std::vector<uint8_t> held_;  // what the window held after the last look
    uint8_t mask_ = 0x0F;
    bool active_ = false;
};

}  // namespace machine
