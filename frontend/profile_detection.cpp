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
    // The test colour goes again: the slot as it was.
    if (!reader.slotBefore().empty())
        session.write("\x1b]4;1;" + reader.slotBefore() + "\a");
    if (reader.paletteWorks())
        profile.palette = PaletteControl::Osc4;
    profile.leftRightMargins = reader.leftRightMargins();
    profile.repeat = reader.repeatWorks();
    profile.repeatWide = reader.repeatWorks() && reader.repeatWideWorks();
    return profile;
}

std::string describeProfile(const TerminalProfile& profile) {
    std::string d;
    switch (profile.palette) {
        case PaletteControl::Osc4:
            d = "palette (its 16 colour slots set to the PC's colours)";
            break;
        case PaletteControl::LinuxConsole:
            d = "palette (the Linux console's)";
            break;
        case PaletteControl::None:
            d = profile.depth == ColourDepth::Xterm256 ? "256 (the nearest of 256 colours)"
                                                       : "direct (24-bit colour)";
            break;
    }
    if (profile.leftRightMargins)
        d += ", left and right margins";
    if (profile.repeat)
        d += ", repeated characters";
    return d;
}

std::string describeThisTerminal() {
    if (isatty(STDIN_FILENO) != 1 || isatty(STDOUT_FILENO) != 1)
        return {};
    TerminalSession session(STDIN_FILENO, STDOUT_FILENO, false);
    std::string typed;
    const TerminalProfile profile = detectProfile(session, typed);
    session.restore();
    return describeProfile(profile);
}

}  // namespace frontend
