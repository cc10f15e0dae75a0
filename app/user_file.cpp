#include "app/user_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace app {

outcome::Expected<void> checkUserFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return outcome::refuse(std::strerror(errno));
    if (S_ISDIR(st.st_mode))
        return outcome::refuse("it is a directory");
    if (!S_ISREG(st.st_mode))
        return outcome::refuse("it is not a regular file");
    // Opened without waiting, in case it became a fifo since it was looked at.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return outcome::refuse(std::strerror(errno));
    ::close(fd);
    return {};
}

}  // namespace app
