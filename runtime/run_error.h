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
    invalidPointerOperation = 204,
    abstractMethodCall = 211,
};

// Reports "Runtime error N at SSSS:OOOO." on the console and ends the program with exit
// code N.
[[noreturn]] void runError(uint8_t code);
// The same, with the place given as the return address of the run-time call in which the
// error arose, so that the report names the program's code and not the run-time's.
[[noreturn]] void runErrorAt(uint8_t code, const void* returnAddress);

// The place the report shows for a return address: its distance from the start of the
// executable, low 20 bits, as segment (the top four bits times 1000h) and offset (the low 16
// bits). Stable from run to run of one build; 0000:0000 when it cannot be told.
struct ErrorPlace {
    uint16_t segment = 0;
    uint16_t offset = 0;
};
ErrorPlace errorPlace(const void* returnAddress);

}  // namespace rt
