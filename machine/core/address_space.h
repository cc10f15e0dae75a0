#pragma once
#include <cstdint>
#include <vector>

namespace machine {

// What answers a load or a store at an address of the bus.
enum class MemoryKind : uint8_t {
    Ram,       // plain memory
    VideoRam,  // an adapter's memory that holds bytes as stored: text, the CGA's, Hercules and
               // 256-colour graphics
    Planar,    // the window of the EGA's and VGA's 16-colour modes onto their four planes
    Absent,    // nothing on the bus: loads read FFh, stores are lost
    Rom,       // loads read its contents, stores are lost
};

// Memory that is not plain bytes behind its window, as the planes are: each load and store
// goes through it. A load may change its state (the planes' latches).
class BusDevice {
  public:
    virtual uint8_t load(uint32_t offset) = 0;
    virtual void store(uint32_t offset, uint8_t value) = 0;

  protected:
    ~BusDevice() = default;
};

// The machine's address space as a table of regions, each of one kind, so that every load and
// store the program makes is answered by what is there. The bytes behind it are the machine's
// own: ROM is written there, and the display reads plain video memory there.
class AddressSpace {
  public:
    // Regions begin and end on these boundaries, the finest the adapters decode.
    static constexpr uint32_t granule = 0x800;

    // All of it RAM, zeroed.
    explicit AddressSpace(uint32_t bytes);

    // Makes [start, start + bytes) one region of this kind; a Planar region's offsets to its
    // device count from `start`.
    void map(uint32_t start, uint32_t bytes, MemoryKind kind, BusDevice* device = nullptr);
    MemoryKind kind(uint32_t address) const { return regions_[address / granule].kind; }

    uint8_t load(uint32_t address) const {
        const Region& r = regions_[address / granule];
        switch (r.kind) {
            case MemoryKind::Absent:
                return 0xFF;
            case MemoryKind::Planar:
                return r.device->load(address - r.deviceStart);
            default:
                return bytes_[address];
        }
    }
    void store(uint32_t address, uint8_t value) {
        const Region& r = regions_[address / granule];
        switch (r.kind) {
            case MemoryKind::Ram:
            case MemoryKind::VideoRam:
                bytes_[address] = value;
                return;
            case MemoryKind::Planar:
                r.device->store(address - r.deviceStart, value);
                return;
            default:
                return;
        }
    }

    uint8_t* bytes() { return bytes_.data(); }
    const uint8_t* bytes() const { return bytes_.data(); }
    uint32_t size() const { return static_cast<uint32_t>(bytes_.size()); }

  private:
    struct Region {
        MemoryKind kind = MemoryKind::Ram;
        BusDevice* device = nullptr;
        uint32_t deviceStart = 0;
    };

    std::vector<uint8_t> bytes_;
    std::vector<Region> regions_;  // one entry per granule
};

}  // namespace machine
