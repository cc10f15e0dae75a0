#pragma once
#include <cstdint>

namespace rt {

// While the program runs, the run-time keeps its own handlers on four vectors and puts the
// ones it found back when the program ends, by whatever way it ends:
// - 00h, divide error: the run-time error report with error 200;
// - 1Bh, Ctrl+Break: noted (breakPressed), the program goes on;
// - 23h, Ctrl+C: the program ends with exit code 255, as DOS ends a program on a break;
// - 24h, critical error: noted, and the failing call fails at once, without asking the user,
//   so that the input/output check reports it as error 150 plus the critical-error code.
void installRuntimeHandlers();
void restoreRuntimeHandlers();

// DOS's answer to a call whose critical error the handler failed.
constexpr uint16_t failedOnCriticalError = 83;
// The critical-error code the handler saw last (the driver's code: 2 not ready, 9 out of
// paper, 0Ah write fault ...), and forgets it.
uint8_t takeCriticalError();

// Ctrl+Break was pressed since the last call; forgets it.
bool takeBreak();

}  // namespace rt
