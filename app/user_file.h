#pragma once
#include <string>

#include "outcome/expected.h"

namespace app {

// Why a host cannot take `path`, named by its user, as a file to read: it does not exist, it
// is a directory, it is something other than a regular file (a fifo or a device, which could
// keep the host waiting for ever), or it cannot be opened for reading.
outcome::Expected<void> checkUserFile(const std::string& path);

}  // namespace app
