#include "machine/dos/printer_driver.h"

#include <cstring>

#include "machine/core/machine.h"
#include "machine/devices/printer.h"

namespace machine {

namespace {

// DOS keeps its resident drivers low in memory, below any program.
constexpr uint16_t driverSegment = 0x0070;
constexpr uint16_t prnHeader = 0x0000, lpt1Header = 0x0012;
constexpr uint16_t headerSize = 0x12;
// A character device that takes output until it is busy.
constexpr uint16_t printerAttributes = 0xA000;

void placeHeader(Machine& m, uint16_t offset, uint16_t next, const char* name) {
    const uint32_t at = linearAddress(driverSegment, offset);
    m.poke16(at, next);
    m.poke16(at + 2, next == 0xFFFF ? 0xFFFF : driverSegment);
    m.poke16(at + 4, printerAttributes);
    m.poke16(at + 6, 0);  // strategy and interrupt entries: there is no driver code
    m.poke16(at + 8, 0);
    std::memset(m.linear(at + 10), ' ', 8);
    std::memcpy(m.linear(at + 10), name, std::strlen(name));
}

uint8_t driverErrorOf(uint8_t status) {
    if ((status & printer_status::outOfPaper) != 0)
        return driverOutOfPaper;
    if ((status & printer_status::timeOut) != 0)
        return driverNotReady;
    if ((status & printer_status::ioError) != 0)
        return driverWriteFault;
    return driverGeneralFailure;
}

}  // namespace

DeviceHeaderAddress headerOf(PrinterDevice device) {
    return {driverSegment, device == PrinterDevice::Prn ? prnHeader : lpt1Header};
}

void installPrinterDrivers(Machine& m) {
    static_assert(lpt1Header == prnHeader + headerSize);
    placeHeader(m, prnHeader, lpt1Header, "PRN");
    placeHeader(m, lpt1Header, 0xFFFF, "LPT1");
}

DeviceWrite writeToPrinter(Machine& m, PrinterDevice device, const uint8_t* bytes, uint16_t count) {
    Printer& printer = m.printer();
    DeviceWrite done;
    while (done.written < count) {
        const Printer::Printed p = printer.print(bytes + done.written, count - done.written);
        done.written = static_cast<uint16_t>(done.written + p.taken);
        if (done.written == count)
            break;
        switch (raiseWriteError(m, driverErrorOf(p.status), headerOf(device))) {
            case CriticalAnswer::Ignore:
                ++done.written;
                break;
            case CriticalAnswer::Retry:
                break;
            case CriticalAnswer::Abort:
            case CriticalAnswer::Fail:
                done.failed = true;
                return done;
        }
    }
    return done;
}

}  // namespace machine
