#pragma once

namespace tui {

// How every toolkit module ends the program on a state it cannot go on from: the module's
// prefix and the message on the console, the line ended, and exit code 1, so that the shell
// sees the failure.
[[noreturn]] void reportModuleError(const char* prefix, const char* message);

}  // namespace tui
