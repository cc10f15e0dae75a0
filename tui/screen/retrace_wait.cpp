#include "tui/screen/retrace_wait.h"

#include <cstdint>

#include "runtime/system.h"

namespace tui {

bool snowCheck = false;

namespace {

constexpr uint16_t crtStatusPort = 0x3DA;
constexpr uint8_t displayDisabled = 0x01;  // also set during horizontal retrace
constexpr uint8_t verticalRetrace = 0x08;

// An interrupt between the wait and the access would let the retrace pass. The programs run
// in one flow of control with no interrupt handlers of their own, so there is nothing to mask
// here; the calls mark where a real-mode build masks interrupts.
void disableInterrupts() {}
void enableInterrupts() {}

}  // namespace

void waitForRetrace() {
    disableInterrupts();
    uint8_t status = 0;
    do {
        status = rt::portIn(crtStatusPort);
    } while ((status & verticalRetrace) == 0 && (status & displayDisabled) != 0);
    if ((status & verticalRetrace) != 0)
        return;
    // In the middle of a displayed line: wait for the next horizontal retrace to begin.
    do {
        status = rt::portIn(crtStatusPort);
    } while ((status & displayDisabled) == 0);
}

void retraceAccessDone() {
    enableInterrupts();
}

}  // namespace tui
