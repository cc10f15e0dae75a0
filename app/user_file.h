#pragma once
#include <string>

namespace app {

// Why a host cannot take `path`, named by its user, as a file to read: it does not exist, it
// is a directory, it is something other than a regular file (a fifo or a device, which could
// keep the host waiting for ever), or it cannot be opened for reading. Empty when it can.
std::string userFileFault(const std::string& path);

}  // namespace app
