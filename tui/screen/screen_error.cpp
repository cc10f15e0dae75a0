#include "tui/screen/screen_error.h"

#include "tui/look/module_error.h"

namespace tui {

const char* screenErrorMessage(uint8_t code) {
    switch (code) {
        case screenNoMemory:
            return "Not enough memory to initialize screen";
        case screenInactive:
            return "Cannot write to inactive screen";
        case screenNoMemoryForCopy:
            return "Not enough memory for screen move/copy";
        default:
            return "Unknown Error";
    }
}

void screenError(uint8_t code) {
    reportModuleError("dovADER error: ", screenErrorMessage(code));
}

}  // namespace tui
