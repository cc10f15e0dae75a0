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

// Reads the answers until the last one came or the time is up, a byte at a time: what the user
// typed after the last answer stays in the terminal's input queue, for the program's keys or,
// if it never asks, the shell's.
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
        char byte = 0;
        const ssize_t n = ::read(session.inputFd(), &byte, 1);
        if (n <= 0)
            return;
        reader.feed(std::string_view(&byte, 1));
    }
}

bool is(const char* value, std::string_view wanted) {
    return value != nullptr && std::string_view(value) == wanted;
}

// tmux and screen answer for themselves and pass no picture on: what the environment says
// of the terminal around them does not hold inside.
bool insideMultiplexer(const EnvLookup& env) {
    const char* term = env("TERM");
    const std::string_view t = term != nullptr ? term : "";
    return env("TMUX") != nullptr || env("STY") != nullptr || t.starts_with("screen") ||
           t.starts_with("tmux");
}

bool saysItIsIterm(const EnvLookup& env) {
    return !insideMultiplexer(env) &&
           (is(env("TERM_PROGRAM"), "iTerm.app") || is(env("TERM_PROGRAM"), "WezTerm") ||
            is(env("LC_TERMINAL"), "iTerm2"));
}

EnvLookup orGetenv(const EnvLookup& env) {
    return env ? env : [](const char* name) -> const char* { return std::getenv(name); };
}

}  // namespace

GraphicsProtocol chooseGraphics(const GraphicsAnswers& answers, const EnvLookup& env) {
    const EnvLookup lookup = orGetenv(env);
    if (answers.kitty)
        return GraphicsProtocol::Kitty;
    if (answers.itermCellSize || saysItIsIterm(lookup))
        return GraphicsProtocol::Iterm;
    if (answers.sixel)
        return GraphicsProtocol::Sixel;
    return GraphicsProtocol::Symbols;
}

GraphicsProtocol graphicsFromEnvironment(const EnvLookup& env) {
    const EnvLookup lookup = orGetenv(env);
    if (is(lookup("TERM"), "xterm-kitty"))
        return GraphicsProtocol::Kitty;
    return chooseGraphics({}, lookup);
}

TerminalProfile detectProfile(TerminalSession& session, std::string& typed, const EnvLookup& env) {
    const EnvLookup lookup = orGetenv(env);
    TerminalProfile profile;
    profile.depth = detectColourDepth(lookup);
    if (!session.inputIsTerminal() || !session.outputIsTerminal())
        return profile;
    // The Linux console shows its own font's symbols, and no image.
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
    profile.graphics =
        chooseGraphics({reader.kittyGraphics(), reader.itermCellSize(), reader.sixel()}, lookup);
    profile.cellWidth = reader.cellWidth();
    profile.cellHeight = reader.cellHeight();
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
    switch (profile.graphics) {
        case GraphicsProtocol::Symbols:
            d += "; pictures in block symbols";
            break;
        case GraphicsProtocol::Sixel:
            d += "; pictures in sixels";
            break;
        case GraphicsProtocol::Kitty:
            d += "; pictures in kitty's graphics protocol";
            break;
        case GraphicsProtocol::Iterm:
            d += "; pictures in iTerm2's inline images";
            break;
    }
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
