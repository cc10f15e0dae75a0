#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "machine/devices/print_command.h"

namespace machine {

// One printout on its way to the host: a file the bytes are appended to, a device file, or
// the input of a print command ("|COMMAND"). Every byte is written through as the printer
// takes it, so nothing the program printed waits in a buffer of ours.
class HostPrintout {
  public:
    // How long a write may wait for a target that takes nothing (a full pipe, a stalled
    // device) before the printer counts as busy for too long.
    static constexpr int writeTimeoutMs = 10'000;

    // Opens the target for a new printout; null when it cannot be opened.
    static std::unique_ptr<HostPrintout> open(const std::string& target,
                                              int timeoutMs = writeTimeoutMs);
    // Whether a printout could be opened now, found without making or changing anything.
    static bool reachable(const std::string& target);

    ~HostPrintout();
    HostPrintout(const HostPrintout&) = delete;
    HostPrintout& operator=(const HostPrintout&) = delete;

    enum class Outcome : uint8_t { Written, TimedOut, Failed };
    struct Result {
        size_t written = 0;
        Outcome outcome = Outcome::Written;
    };
    Result write(const uint8_t* bytes, size_t count);

  private:
    HostPrintout(int fd, PrintCommand command, int timeoutMs);

    int fd_;
    PrintCommand command_;  // pid -1 for a file or device
    int timeoutMs_;
};

}  // namespace machine
