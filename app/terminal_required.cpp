#include "app/terminal_required.h"

#include <unistd.h>

namespace app {

std::string notTerminalFault(int inputFd, int outputFd) {
    const bool input = isatty(inputFd) == 1, output = isatty(outputFd) == 1;
    if (input && output)
        return {};
    const char* which = !input && !output ? "standard input and output are not terminals"
                        : !input          ? "standard input is not a terminal"
                                          : "standard output is not a terminal";
    return std::string(which) +
           "; it is a full-screen program, to be run in a terminal without redirection";
}

}  // namespace app
