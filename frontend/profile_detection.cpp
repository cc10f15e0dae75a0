#include "frontend/profile_detection.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string_view>

#include "frontend/palette_commands.h"
#include "frontend/terminal_probe.h"

namespace frontend {

namespace {

int msSince(std::chrono::steady_clock::time_point start) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - start)
                                .count());
}

// Reads the answers until the last one came or the time is up (longer once answers come), a
// byte at a time: what the user
// typed after the last answer stays in the terminal's input queue, for the program's keys or,
// if it never asks, the shell's.
void readAnswers(TerminalSession& session, ProbeReader& reader) {
    const auto start = std::chrono::steady_clock::now();
    while (!reader.done()) {
        const int limit = reader.answered() ? answeringTimeoutMs : probeTimeoutMs;
        const int left = limit - msSince(start);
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

// tmux takes kitty's graphics query for the pane's title: it is asked only where neither the
// environment nor the terminal's own name says that a multiplexer answers.
bool mayAskForKittyGraphics(std::string_view version, const EnvLookup& env) {
    return !insideMultiplexer(env) && !version.starts_with("tmux") &&
           !version.starts_with("screen");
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
    // Ended while the probe waits, the program leaves the borrowed slot as the terminal's own.
    session.setResetBytes(restoreSlot(PaletteControl::Osc4, testSlot, std::nullopt));
    session.write(firstProbeRound());
    readAnswers(session, reader);
    profile.slotsBefore = reader.slotsBefore();
    // The test colour goes again: the slot as it was, from what was read.
    session.write(restoreSlot(PaletteControl::Osc4, testSlot, profile.slotsBefore[testSlot]));
    if (reader.done() && mayAskForKittyGraphics(reader.version(), lookup)) {
        reader.startNextRound();
        session.write(secondProbeRound);
        readAnswers(session, reader);
    }
    session.setResetBytes({});
    typed = reader.otherInput();
    if (reader.paletteWorks())
        profile.palette = PaletteControl::Osc4;
    profile.leftRightMargins = reader.leftRightMargins();
    profile.repeat = reader.repeatWorks();
    profile.repeatWide = reader.repeatWorks() && reader.repeatWideWorks();
    profile.graphics =
        chooseGraphics({reader.kittyGraphics(), reader.itermCellSize(), reader.sixel()}, lookup);
    const CellSize cell =
        chooseCellSize({reader.cellWidth(), reader.cellHeight(), reader.areaWidth(),
                        reader.areaHeight(), reader.attributes()},
                       session.size(), lookup);
    profile.cellWidth = cell.width;
    profile.cellHeight = cell.height;
    profile.backgroundColourErase = erasesInBackgroundColour(reader.version(), lookup);
    return profile;
}

TerminalProfile withSlotsRead(TerminalSession& session, TerminalProfile chosen,
                              std::string& typed) {
    if (chosen.palette != PaletteControl::Osc4 || !session.inputIsTerminal() ||
        !session.outputIsTerminal())
        return chosen;
    ProbeReader reader;
    session.write(slotsQuery());
    readAnswers(session, reader);
    typed = reader.otherInput();
    chosen.slotsBefore = reader.slotsBefore();
    return chosen;
}

CellSize chooseCellSize(const CellSizeAnswers& answers, const std::optional<TerminalSize>& size,
                        const EnvLookup& env) {
    if (answers.cellWidth > 0 && answers.cellHeight > 0)
        return {answers.cellWidth, answers.cellHeight};
    if (size && answers.areaWidth > 0 && answers.areaHeight > 0) {
        const int width = answers.areaWidth / size->columns,
                  height = answers.areaHeight / size->rows;
        if (width >= 2 && height >= 2)
            return {width, height};
    }
    // VTE tells neither, and its cells are far from the PC's 8 by 16: about 10 by 23 in its
    // usual fonts. Its primary attributes are its own, and its terminals name it outside a
    // multiplexer.
    const EnvLookup lookup = orGetenv(env);
    if (answers.attributes == "65;1;9" ||
        (!insideMultiplexer(lookup) && lookup("VTE_VERSION") != nullptr))
        return {10, 23};
    return {};
}

bool erasesInBackgroundColour(std::string_view version, const EnvLookup& env) {
    const EnvLookup lookup = orGetenv(env);
    // kitty erases to the default background whatever the colour; tmux fills with it.
    if (version.starts_with("kitty("))
        return false;
    if (version.starts_with("tmux "))
        return true;
    // GNU screen does not unless told to (defbce), and says so in its terminal description.
    if (lookup("STY") != nullptr && lookup("TMUX") == nullptr)
        return false;
    if (!insideMultiplexer(lookup) && is(lookup("TERM"), "xterm-kitty"))
        return false;
    return true;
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
    if (!profile.backgroundColourErase)
        d += ", erases to the default background";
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
