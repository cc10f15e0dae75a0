#pragma once
#include <sys/types.h>

#include <optional>
#include <string>

namespace machine {

// A shell command that takes a printout on its standard input, such as the host's print
// spooler.
struct PrintCommand {
    int input = -1;  // our end of the pipe, non-blocking
    pid_t pid = -1;
};

// Starts /bin/sh -c `command` reading from a new pipe, in a process group of its own. The
// command's own output goes nowhere: the screen is the program's, and a command that has
// something to say can be given a redirection of its own.
std::optional<PrintCommand> startPrintCommand(const std::string& command);

// Closes the command's input, the end of its printout, and waits for it to finish, but no
// longer than a few seconds: a command that goes on with its input at an end is left to end
// on its own rather than hold up the program.
void finishPrintCommand(PrintCommand& command);

// Ends a command that stopped taking its printout: its input closed, SIGTERM to it and what it
// started (it leads a process group of its own), SIGKILL to them after a few seconds.
void stopPrintCommand(PrintCommand& command);

}  // namespace machine
