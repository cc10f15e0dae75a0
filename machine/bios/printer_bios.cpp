#include "machine/core/machine.h"
#include "machine/devices/printer.h"

namespace machine {

namespace {

constexpr uint16_t lpt1Base = 0x378;
constexpr uint8_t defaultTimeout = 20;

// The printer BIOS: DX names the port; only LPT1 has a printer behind it. A port without
// one gives the answer of a printer that never responds.
bool printerService(Printer& printer, Registers& r) {
    if (r.dx != 0) {
        if (r.ah() <= 0x02)
            r.setAh(printer_status::timeOut);
        return true;
    }
    switch (r.ah()) {
        case 0x00: {  // print the character in AL
            const uint8_t ch = r.al();
            r.setAh(printer.print(&ch, 1).status);
            return true;
        }
        case 0x01:  // initialise the port
            r.setAh(printer.initialise());
            return true;
        case 0x02:  // read the status
            r.setAh(printer.status());
            return true;
        default:
            return true;
    }
}

}  // namespace

// The printer BIOS (17h) and LPT1, as the power-on self test leaves them in the data area.
void installPrinter(Machine& m) {
    m.poke16(bda::parallelPorts, lpt1Base);
    m.poke8(bda::parallelTimeouts, defaultTimeout);
    Printer& lpt1 = m.printer();
    m.hookInterrupt(0x17, [&lpt1](Registers& r) { return printerService(lpt1, r); });
    m.addSyncHook([&lpt1] { lpt1.endIdlePrintout(); });
}

}  // namespace machine
