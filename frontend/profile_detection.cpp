#include "frontend/profile_detection.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string_view>

#include "frontend/terminal_probe.h"

namespace frontend {

namespace {

int msSince(std::chrono::steady_clock::time_point start) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - start)
                                .count());
}

// Reads the answers until the last one came or the time is up.
void readAnswers(TerminalSession& session, ProbeReader& reader) {
    const auto start = std::chrono::steady_clock::now();
    while (!reader.done()) {
        const int left = probeTimeoutMs - msSince(start);
        if (left <= 0)
            return;
        struct pollfd pfd {
            session.inputFd(), POLLIN, 0
        };
        if (poll(&pfd, 1, left) <= 0)
            continue;
        char buffer[512];
        const ssize_t n = ::read(session.inputFd(), buffer, sizeof buffer);
        if (n <= 0)
            return;
        reader.feed(std::string_view(buffer, static_cast<size_t>(n)));
    }
}

}  // namespace

TerminalProfile detectProfile(TerminalSession& session, std::string& typed, const EnvLookup& env) {
    const EnvLookup lookup = env ? env : [](const char* name) { return std::getenv(name); };
    TerminalProfile profile;
    profile.depth = detectColourDepth(lookup);
    if (!session.inputIsTerminal() || !session.outputIsTerminal())
        return profile;
    const char* term = lookup("TERM");
    if (term != nullptr && std::string_view(term) == "linux") {
        profile.palette = PaletteControl::LinuxConsole;
        return profile;
    }
    ProbeReader reader;
    session.write(probeQuery);
    readAnswers(session, reader);
    typed = reader.otherInput();
    if (reader.paletteWorks())
        profile.palette = PaletteControl::Osc4;
    profile.leftRightMargins = reader.leftRightMargins();
    return profile;
}

}  // namespace frontend
