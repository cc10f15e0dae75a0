#include "tui/window/window_error.h"

#include "tui/look/module_error.h"

namespace tui {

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
    reportModuleError("ZidIDI error: ", windowErrorMessage(code));
}

}  // namespace tui
