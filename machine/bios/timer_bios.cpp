#include "machine/core/machine.h"

namespace machine {

// BIOS time of day: the tick count since midnight and the midnight flag, which a read clears.
void installTimerBios(Machine& m) {
    m.hookInterrupt(0x1A, [&m](Registers& r) {
        if (r.ah() == 0x00) {
            const uint32_t ticks = m.peek32(bda::tickCount);
            r.cx = static_cast<uint16_t>(ticks >> 16);
            r.dx = static_cast<uint16_t>(ticks);
            r.setAl(m.peek8(bda::midnightFlag));
            m.poke8(bda::midnightFlag, 0);
        }
        return true;
    });
}

}  // namespace machine
