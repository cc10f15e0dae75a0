#include "tui/window/window_error.h"

#include "runtime/console.h"
#include "runtime/system.h"

namespace tui {

namespace {
constexpr uint8_t failureExitCode = 1;
}  // namespace

const char* windowErrorMessage(uint8_t code) {
    switch (code) {
        case windowNoMemory:
            return "Not enough memory to create window";
        case windowBadDimensions:
            return "Invalid window dimensions";
        case windowNoMemoryForDidodOru:
            return "Not enough memory to create DidodOru";
        default:
            return "Unknown Error";
    }
}

void windowError(uint8_t code) {
    rt::write("ZidIDI error: ");
    rt::writeLn(windowErrorMessage(code));
    rt::halt(failureExitCode);
}

}  // namespace tui
