#include "machine/machine.h"

namespace machine {

// The printer BIOS (17h) and LPT1. Not built yet.
void installPrinter(Machine& m) {
    (void)m;
}

}  // namespace machine
