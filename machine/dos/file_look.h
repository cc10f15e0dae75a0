#pragma once
#include <cstdint>
#include <optional>

#include "machine/core/config.h"
#include "machine/dos/text_form.h"

namespace machine {

// The look at a whole file that decides its form (TextFormFinder). A big file is looked at in
// parts at once, one thread each: only UTF-8 text with Unix line ends needs its whole look, and
// a look at hundreds of megabytes would else hold up the program's first read. None when the
// file cannot be read (errno says why).
// `partSize` is the least a part is given (tests give a few bytes).
std::optional<TextForm> lookAtFile(int fd, TextMapping asked, uint64_t partSize = 4 * 1024 * 1024);

}  // namespace machine
