#include "viewer/printer_device.h"

#include <new>

#include "runtime/dos.h"
#include "runtime/heap.h"

namespace viewer {

rt::TextFile* printerDevice = nullptr;

void openPrinterDevice() {
    printerDevice = new (rt::getMem(sizeof(rt::TextFile))) rt::TextFile;
    printerDevice->assign("LPT1");
    printerDevice->rewrite();
    uint16_t info = 0;
    if (rt::getDeviceInfo(printerDevice->handle(), info) == 0)
        (void)rt::setDeviceInfo(printerDevice->handle(), info | rt::deviceInfoRaw);
}

}  // namespace viewer
