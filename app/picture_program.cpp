#include "app/picture_program.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "machine/dos/program_loader.h"
#include "picshow/image_layout.h"

namespace app {

namespace {

// What lies between the first program's load image and the end of conventional memory.
constexpr uint32_t conventionalEnd = 0xA0000;
constexpr uint32_t programPrefixBytes = 0x100;
constexpr uint32_t largestLoadImage =
    conventionalEnd - machine::firstProgramSegment * 16u - programPrefixBytes;

// Appends up to `count` bytes of the file; false with `error` set when reading fails. Ends
// early at the file's end.
bool readUpTo(int fd, size_t count, std::vector<uint8_t>& bytes, std::string& error) {
    const size_t start = bytes.size();
    bytes.resize(start + count);
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd, bytes.data() + start + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = std::strerror(errno);
            return false;
        }
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    bytes.resize(start + done);
    return true;
}

std::vector<uint8_t> readOpened(int fd, std::string& error) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = std::strerror(errno);
        return {};
    }
    if (!S_ISREG(st.st_mode)) {
        error = "it is not a regular file";
        return {};
    }
    std::vector<uint8_t> bytes;
    if (!readUpTo(fd, machine::exeFixedHeaderBytes, bytes, error))
        return {};
    const std::optional<machine::ExeExtent> extent = machine::exeExtentOf(bytes);
    if (!extent || extent->fileBytes <= bytes.size())
        return bytes;
    if (extent->fileBytes > extent->headerBytes &&
        extent->fileBytes - extent->headerBytes > largestLoadImage) {
        error = "its header gives a load image of " +
                std::to_string((extent->fileBytes - extent->headerBytes) / 1024) +
                " KB, more than the PC's conventional memory holds";
        return {};
    }
    if (!readUpTo(fd, extent->fileBytes - bytes.size(), bytes, error))
        return {};
    return bytes;
}

}  // namespace

outcome::Expected<std::vector<uint8_t>> readPictureProgram(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return outcome::refuse(std::strerror(errno));
    std::string error;
    std::vector<uint8_t> bytes = readOpened(fd, error);
    ::close(fd);
    if (!error.empty())
        return outcome::refuse(std::move(error));
    return bytes;
}

outcome::Expected<void> checkPictureProgram(std::span<const uint8_t> loadImage) {
    namespace layout = picshow::layout;
    if (loadImage.size() < layout::codeStart)
        return outcome::refuse("its load image is too short for a picture program (" +
                               std::to_string(loadImage.size()) + " bytes)");
    // E9h and the displacement from the jump's end to the display code.
    constexpr uint16_t displacement = layout::codeStart - 3;
    if (loadImage[0] != 0xE9 || loadImage[1] != (displacement & 0xFF) ||
        loadImage[2] != displacement >> 8)
        return outcome::refuse(
            "it is not a picture program (it does not start with the jump to the display code "
            "at 07A0h)");
    return {};
}

}  // namespace app
