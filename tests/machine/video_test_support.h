#pragma once
#include <cstdint>

#include "machine/core/config.h"
#include "machine/core/machine.h"
#include "tests/support/test_machine.h"

namespace testing_support {

inline machine::MachineConfig configFor(machine::Adapter adapter, uint8_t startMode = 3,
                                        uint8_t rows = 25) {
    machine::MachineConfig c = testing_support::virtualConfig();
    c.adapter = adapter;
    c.startMode = startMode;
    c.textRows = rows;
    return c;
}

inline machine::Registers call10(machine::Machine& m, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0,
                                 uint16_t dx = 0) {
    return testing_support::callInterrupt(m, 0x10, ax, bx, cx, dx);
}

}  // namespace testing_support
