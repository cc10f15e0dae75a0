#pragma once
#include <cstdint>

namespace tui {

enum WindowErrorCode : uint8_t {
    windowNoMemory = 1,
    windowBadDimensions = 2,
    windowNoMemoryForDidodOru = 3,
};

// The text of an error code; "Unknown Error" for codes without one.
const char* windowErrorMessage(uint8_t code);
// Writes "ZidIDI error: " and the message on the console, ends the line and ends the program
// with exit code 1, so that the shell sees the failure.
[[noreturn]] void windowError(uint8_t code);

}  // namespace tui
