#pragma once
#include <cstdint>

#include "machine/dos/critical_error.h"

namespace machine {

class Machine;

// DOS's two names for the printer on LPT1, each a driver with a header of its own.
enum class PrinterDevice : uint8_t { Prn, Lpt1 };

// Where the driver's header lies in DOS's memory, with its name.
DeviceHeaderAddress headerOf(PrinterDevice device);
// Places the headers in DOS's memory.
void installPrinterDrivers(Machine& m);

struct DeviceWrite {
    uint16_t written = 0;  // bytes the printer took, and bytes ignored after a fault
    bool failed = false;   // the critical-error handler answered Fail
};

// Writes the bytes to the printer in runs. A byte the printer refuses raises the critical
// error with the fault the BIOS status tells (out of paper; not ready for a time-out, an
// off-line or busy printer; a write fault for an error) and does what the handler answers.
DeviceWrite writeToPrinter(Machine& m, PrinterDevice device, const uint8_t* bytes, uint16_t count);

}  // namespace machine
