#pragma once
#include <cstdint>

namespace machine {

class Machine;

// What a critical-error handler (24h) answers in AL.
enum class CriticalAnswer : uint8_t {
    Ignore = 0,  // take the operation as done and go on
    Retry = 1,
    Abort = 2,  // end the program
    Fail = 3,   // the DOS call fails with error 83
};

// Error codes of a device driver, as DOS passes them to the handler in DI.
enum DriverError : uint8_t {
    driverNotReady = 0x02,
    driverOutOfPaper = 0x09,
    driverWriteFault = 0x0A,
    driverGeneralFailure = 0x0C,
};

// The DOS error a call gets when its critical-error handler answered Fail.
constexpr uint16_t failOnCriticalError = 83;

// DOS's critical-error flags in AH for a write to a character device: the device bit, and
// every answer allowed.
namespace critical_flags {
constexpr uint8_t writing = 0x01;
constexpr uint8_t failAllowed = 0x08;
constexpr uint8_t retryAllowed = 0x10;
constexpr uint8_t ignoreAllowed = 0x20;
constexpr uint8_t characterDevice = 0x80;
}  // namespace critical_flags

// An aborted program ends with 150 plus the driver's error code: 152 not ready, 159 out of
// paper, 160 write fault, the numbers DOS language run-times give these faults, so the exit
// code tells which fault ended the program whoever ended it.
constexpr int abortExitCode(uint8_t driverError) {
    return 150 + driverError;
}

// Far address of a device driver's header in DOS's memory; the handler finds the device's
// name there.
struct DeviceHeaderAddress {
    uint16_t segment = 0, offset = 0;
};

// Raises DOS's critical error for a write to a character device through 24h, with BP:SI at
// its header, and gives the handler's answer; an Abort ends the program from here.
CriticalAnswer raiseWriteError(Machine& m, uint8_t driverError, DeviceHeaderAddress header);

}  // namespace machine
