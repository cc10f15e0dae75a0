#include "app/terminal_required.h"

#include <unistd.h>

#include <string>

namespace app {

outcome::Expected<void> checkTerminals(int inputFd, int outputFd) {
    const bool input = isatty(inputFd) == 1, output = isatty(outputFd) == 1;
    if (input && output)
        return {};
    const char* which = !input && !output ? "standard input and output are not terminals"
                        : !input          ? "standard input is not a terminal"
                                          : "standard output is not a terminal";
    return outcome::refuse(std::string(which) +
                           "; it is a full-screen program, to be run in a terminal without "
                           "redirection");
}

}  // namespace app
