#pragma once
#include <cstdint>

namespace rt {

// Run-time error numbers the programs meet.
enum RunError : uint8_t {
    fileNotFound = 2,
    pathNotFound = 3,
    tooManyOpenFiles = 4,
    fileAccessDenied = 5,
    invalidFileHandle = 6,
    invalidFileAccessCode = 12,
    diskReadError = 100,
    diskWriteError = 101,
    fileNotAssigned = 102,
    fileNotOpen = 103,
    fileNotOpenForInput = 104,
    fileNotOpenForOutput = 105,
    criticalErrorBase = 150,
    heapOverflow = 203,
};

// Reports "Runtime error N at SSSS:OOOO." on the console and ends the program with exit
// code N.
[[noreturn]] void runError(uint8_t code);

}  // namespace rt
