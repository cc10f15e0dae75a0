#include "viewer/print_key.h"

#include "runtime/system.h"
#include "viewer/document_printing.h"

namespace viewer {

namespace {
constexpr uint8_t printerBios = 0x17;
constexpr uint8_t readStatus = 0x02;
constexpr uint16_t firstPrinter = 0;
constexpr uint8_t notReadyBits = 0x29;  // time-out, I/O error, out of paper
}  // namespace

bool printerReady() {
    rt::Registers r;
    r.setAh(readStatus);
    r.dx = firstPrinter;
    rt::intr(printerBios, r);
    return (r.ah() & notReadyBits) == 0;
}

void printKeyHook(tui::InputCode& code) {
    if (code == tui::keyF7 && printerReady())
        printDocument();
}

}  // namespace viewer
