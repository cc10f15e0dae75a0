#include "machine/core/machine.h"
#include "machine/video/adapter.h"

namespace machine {

namespace {

constexpr uint16_t conventionalKb = 640;

constexpr uint16_t floppyInstalled = 0x0001;  // bits 6-7 (drives - 1) stay 0: one drive
// Bits 4-5, the initial video mode: 0 names an adapter with a BIOS of its own (EGA or later),
// which is also what switches say when no card is in the machine.
constexpr uint16_t initialVideoOwnBios = 0 << 4;
constexpr uint16_t initialVideoColour80 = 2 << 4;
constexpr uint16_t initialVideoMono80 = 3 << 4;
constexpr uint16_t oneParallelPort = 1 << 14;

uint16_t equipmentWord(Adapter a) {
    uint16_t video = traitsOf(a).monoDisplay ? initialVideoMono80 : initialVideoColour80;
    if (a == Adapter::None)
        video = initialVideoOwnBios;
    return floppyInstalled | video | oneParallelPort;
}

}  // namespace

// The equipment word (11h) and the conventional memory size (12h), as the power-on self test
// leaves them in the BIOS data area.
void installEquipment(Machine& m) {
    m.poke16(bda::equipment, equipmentWord(m.config().adapter));
    if (m.peek16(bda::memorySizeKb) == 0)
        m.poke16(bda::memorySizeKb, conventionalKb);
    m.hookInterrupt(0x11, [&m](Registers& r) {
        r.ax = m.peek16(bda::equipment);
        return true;
    });
    m.hookInterrupt(0x12, [&m](Registers& r) {
        r.ax = m.peek16(bda::memorySizeKb);
        return true;
    });
}

}  // namespace machine
