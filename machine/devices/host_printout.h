#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "machine/devices/print_command.h"

namespace machine {

// What a file or device target must be besides one that opens (PrinterConfig says why).
struct PrintoutRules {
    bool ownFileOnly = false;  // a regular file of the user's own, one name, no link
    std::string keepOut;       // never this file
};

// One printout on its way to the host: a file the bytes are appended to, a device file, or
// the input of a print command ("|COMMAND"). Every byte is written through as the printer
// takes it, so nothing the program printed waits in a buffer of ours.
class HostPrintout {
  public:
    // How long a write may wait for a target that takes nothing (a full pipe, a stalled
    // device) before the printer counts as busy for too long.
    static constexpr int writeTimeoutMs = 10'000;

    // Opens the target for a new printout, locked for it (flock) so that printouts of other
    // processes into the same target wait their turn, up to `timeoutMs`; null when it cannot
    // be opened, breaks the rules, or stays locked.
    static std::unique_ptr<HostPrintout> open(const std::string& target,
                                              const PrintoutRules& rules = {},
                                              int timeoutMs = writeTimeoutMs);
    // Whether a printout could be opened now, found without making or changing anything: a
    // target another process is printing into is not.
    static bool reachable(const std::string& target, const PrintoutRules& rules = {});

    // Ends the printout. A command gets the end of its input and a few seconds to finish; one
    // that had stalled, taking nothing until the last write timed out, is ended.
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
    bool stalled_ = false;  // the last write timed out: the target took nothing for too long
};

}  // namespace machine
