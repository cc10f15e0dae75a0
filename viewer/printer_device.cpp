#include "viewer/printer_device.h"

#include "runtime/dos.h"
#include "runtime/heap.h"

namespace viewer {

rt::TextFile* printerDevice = nullptr;

void openPrinterDevice() {
    printerDevice = rt::make<rt::TextFile>();
    printerDevice->assign("LPT1");
    printerDevice->rewrite();
    uint16_t info = 0;
    if (rt::getDeviceInfo(printerDevice->handle(), info) == 0)
        (void)rt::setDeviceInfo(printerDevice->handle(), info | rt::deviceInfoRaw);
}

}  // namespace viewer
