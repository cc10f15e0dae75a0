#pragma once
#include "outcome/expected.h"

namespace app {

// Why a full-screen program cannot run on these standard input and output: it draws into its
// output and reads its keys from its input, so a file or a pipe on either side would get
// escape sequences it cannot use, or give keys nobody typed (and none to leave with). Passes
// when both are terminals.
outcome::Expected<void> checkTerminals(int inputFd, int outputFd);

}  // namespace app
