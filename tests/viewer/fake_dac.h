#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "machine/core/machine.h"

namespace testing_support {

// One access to a DAC port as the program made it.
struct PortAccess {
    uint16_t port;
    bool write;
    uint8_t value;
    friend bool operator==(const PortAccess&, const PortAccess&) = default;
};

// A VGA DAC on ports 3C7h-3C9h that logs every access, so tests can check the order of the
// accesses as well as the colours that end up in the registers.
class FakeDac {
  public:
    explicit FakeDac(machine::Machine& m) {
        m.mapPort(0x3C7,
                  {nullptr, [this](uint8_t v) { access(0x3C7, v), readIndex_ = v, part_ = 0; }});
        m.mapPort(0x3C8,
                  {nullptr, [this](uint8_t v) { access(0x3C8, v), writeIndex_ = v, part_ = 0; }});
        m.mapPort(0x3C9, {[this] { return readData(); }, [this](uint8_t v) { writeData(v); }});
    }

    std::array<std::array<uint8_t, 3>, 256> registers{};
    std::vector<PortAccess> log;

  private:
    void access(uint16_t port, uint8_t v) { log.push_back({port, true, v}); }
    uint8_t readData() {
        const uint8_t v = registers[readIndex_][part_];
        log.push_back({0x3C9, false, v});
        if (++part_ == 3)
            part_ = 0, ++readIndex_;
        return v;
    }
    void writeData(uint8_t v) {
        log.push_back({0x3C9, true, v});
        registers[writeIndex_][part_] = v;
        if (++part_ == 3)
            part_ = 0, ++writeIndex_;
    }

    uint8_t readIndex_ = 0, writeIndex_ = 0, part_ = 0;
};

}  // namespace testing_support
