#include "tui/screen/screen_error.h"

#include "runtime/console.h"
#include "runtime/system.h"

namespace tui {

namespace {
constexpr uint8_t failureExitCode = 1;
}  // namespace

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
    rt::write("dovADER error: ");
    rt::writeLn(screenErrorMessage(code));
    rt::halt(failureExitCode);
}

}  // namespace tui
