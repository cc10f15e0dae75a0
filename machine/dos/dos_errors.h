#pragma once
#include <cstdint>

namespace machine {

// DOS error codes of the file services.
enum DosError : uint16_t {
    invalidFunction = 1,
    fileNotFound = 2,
    pathNotFound = 3,
    tooManyOpenFiles = 4,
    accessDenied = 5,
    invalidHandle = 6,
    invalidAccessCode = 12,
    invalidData = 13,
    seekError = 25,
    writeFault = 29,
    readFault = 30,
};

// The DOS error for a host error number; `ioFault` for an input/output error.
uint16_t errnoToDos(int e, uint16_t ioFault = accessDenied);

}  // namespace machine
