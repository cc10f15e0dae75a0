#pragma once
#include <ctime>

#include "frontend/terminal_session.h"

namespace frontend {

// What ended a sleep on the terminal.
struct Wakeup {
    bool resized = false, input = false, writable = false;
};

// Sleeps in poll() until the terminal changes its size, takes more of the output that waits
// for it, or (when `watchInput`) has input; or until `timeout` passes (never, without one).
// A signal ends the sleep with nothing: the caller looks at the time and the size again.
Wakeup sleepOnTerminal(TerminalSession& session, const struct timespec* timeout, bool watchInput);

// A timeout in microseconds as poll() takes it.
struct timespec timeoutOf(uint64_t us);

}  // namespace frontend
