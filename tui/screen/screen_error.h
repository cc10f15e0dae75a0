#pragma once
#include <cstdint>

namespace tui {

enum ScreenErrorCode : uint8_t {
    screenNoMemory = 1,
    screenInactive = 2,
    screenNoMemoryForCopy = 3,
};

// The text of an error code; "Unknown Error" for codes without one.
const char* screenErrorMessage(uint8_t code);
// Writes "dovADER error: " and the message on the console, ends the line and ends the program
// with exit code 1, so that the shell sees the failure.
[[noreturn]] void screenError(uint8_t code);

}  // namespace tui
