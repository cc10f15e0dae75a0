#include "tools/picpack/file_io.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "tools/picpack/pack_error.h"
#include "tools/picpack/temporary_file.h"

namespace picpack {

namespace {

[[noreturn]] void cannot(const std::string& what, const std::string& path, const std::string& why) {
    throw PackError("cannot " + what + " " + path + ": " + why);
}

// Every byte to `fd`, waiting while a non-blocking one is full; errno when it fails, else 0.
int writeAll(int fd, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n >= 0) {
            done += static_cast<size_t>(n);
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, -1);
        } else if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

std::vector<uint8_t> readOpened(int fd, const std::string& path, size_t limit) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        cannot("read", path, std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        cannot("read", path, "it is not a regular file");
    if (static_cast<uint64_t>(st.st_size) > limit)
        cannot("read", path,
               "it is " + std::to_string(st.st_size) + " bytes, more than the " +
                   std::to_string(limit) + " picpack reads");
    // One byte more than its size finds a file that grew since it was looked at; it is read
    // on as far as the limit.
    std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size) + 1);
    size_t done = 0;
    while (done <= limit) {
        if (done == bytes.size())
            bytes.resize(std::min(bytes.size() * 2, limit + 1));
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            cannot("read", path, std::strerror(errno));
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    if (done > limit)
        cannot("read", path, "it grew past the " + std::to_string(limit) + " bytes picpack reads");
    bytes.resize(done);
    return bytes;
}

// Where the output goes: the name itself, or the regular file a link names. Refuses anything
// else, which a rename would replace (as root, a device) or could not write through.
std::string outputPlace(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT)
            cannot("write", path, std::strerror(errno));
        return path;
    }
    std::string place = path;
    if (S_ISLNK(st.st_mode)) {
        const std::unique_ptr<char, decltype(&free)> real(::realpath(path.c_str(), nullptr), free);
        if (real == nullptr)
            cannot("write", path, "it is a link to nothing that can be written");
        place = real.get();
        if (::stat(place.c_str(), &st) != 0)
            cannot("write", path, std::strerror(errno));
    }
    if (!S_ISREG(st.st_mode))
        cannot("write", path,
               "it is not a regular file (a device, a fifo or a directory); '-' writes to "
               "standard output");
    return place;
}

}  // namespace

std::vector<uint8_t> readFile(const std::string& path, size_t limit) {
    // Without waiting, so that a fifo's open does not wait for a writer before it is refused.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        cannot("read", path, std::strerror(errno));
    try {
        std::vector<uint8_t> bytes = readOpened(fd, path, limit);
        ::close(fd);
        return bytes;
    } catch (...) {
        ::close(fd);
        throw;
    }
}

void writeFileWhole(const std::string& path, std::span<const uint8_t> bytes) {
    const std::string place = outputPlace(path);
    TemporaryFile file(place);
    if (const int error = writeAll(file.fd(), bytes))
        cannot("write", path, std::strerror(error));
    // mkstemp makes the file for its owner alone; an output file is as readable as any other.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(file.fd(), 0666 & ~mask) != 0 || ::fsync(file.fd()) != 0)
        cannot("write", path, std::strerror(errno));
    if (const int error = file.closeAndRename(place))
        cannot("write", path, std::strerror(error));
}

void writeStandardOutput(std::span<const uint8_t> bytes) {
    if (const int error = writeAll(STDOUT_FILENO, bytes))
        cannot("write", "standard output", std::strerror(error));
}

}  // namespace picpack
