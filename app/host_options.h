#pragma once
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "machine/core/config.h"
#include "outcome/expected.h"

namespace app {

// The command line of a program's host. Its options describe the virtual PC the program runs
// on, never the program itself: which video adapter, how many text rows, which mouse, where
// the printer's pages go.

// One value an option may take, and what it sets.
template <class T>
struct Choice {
    std::string_view name;
    T value;
};

// Every adapter, mouse and text row count the machine can be built with, for programs that
// offer them all.
extern const std::span<const Choice<machine::Adapter>> allAdapters;
extern const std::span<const Choice<machine::MouseKind>> allMice;
extern const std::span<const Choice<uint8_t>> allRows;

// What one program's host accepts: each program lists the values it offers, so one can take
// fewer, or values of its own, without touching the parser.
struct HostCommandLine {
    std::string_view program;  // named in messages and the usage
    std::string_view version;  // what --version prints
    std::span<const Choice<machine::Adapter>> adapters;
    std::span<const Choice<machine::MouseKind>> mice;  // none: no --mouse
    machine::MachineConfig defaults;                   // the PC the program gets without options
    std::span<const Choice<uint8_t>> rows = allRows;   // none: no --rows
    bool printer = true;                               // whether --printer is offered
    // The one argument that is not an option, for a program that takes one: its name in the
    // usage ("FILE") and what it is.
    std::string_view operand = {};
    std::string_view operandHelp = {};
    bool graphics = false;  // whether --graphics is offered
    // Whether --encoding and --lines (how the operand's text is shown) and --memory (the PC's
    // memory for the program) are offered.
    bool textMapping = false;
    bool memory = false;
};

// The PC's memory for a program: from its 640 KB of conventional memory up to 1 GB.
constexpr uint32_t leastMemory = 640 * 1024;
constexpr uint32_t mostMemory = 1024 * 1024 * 1024;

// A memory size as the options write it: 640K, 64M, 1G.
std::string memoryText(uint32_t bytes);

// How the terminal is sent colours: as it answers when asked (auto), through its palette,
// in direct 24-bit colour, or as the nearest of 256. The one option about the terminal, not
// the PC: for a terminal that answers wrongly.
enum class ColourMode : uint8_t { Auto, Palette, Direct, Xterm256 };

// How the terminal gets a graphics mode's picture: as it answers when asked (auto), as block
// symbols in coloured cells, or in an image protocol (sixel, kitty's, iTerm2's). For programs
// that draw graphics; also about the terminal, not the PC.
enum class GraphicsMode : uint8_t { Auto, Symbols, Sixel, Kitty, Iterm };

struct HostOptions {
    enum class Action : uint8_t { Run, ShowHelp, ShowVersion };
    Action action = Action::Run;
    machine::MachineConfig config;  // for Run
    std::optional<std::string> operand;
    ColourMode colour = ColourMode::Auto;
    GraphicsMode graphics = GraphicsMode::Auto;
    bool textMappingGiven = false;  // --encoding or --lines was on the command line
};

// The exit code of a host that refuses its command line, as command-line tools give.
constexpr int refusedExitCode = 2;

// Reads the arguments after the program's name: --option value or --option=value.
// Monochrome adapters start in text mode 7, colour ones in mode 3. A command line the program
// cannot use is refused with what is wrong with it.
using ParsedOptions = outcome::Expected<HostOptions>;
ParsedOptions parseHostOptions(const HostCommandLine& host, std::span<const std::string_view> args);

std::string usage(const HostCommandLine& host);

// Answers --help, --version and a refused command line (on `out` and `err`) and gives the exit
// code; nothing when the program is to run.
std::optional<int> answerWithoutRunning(const HostCommandLine& host, const ParsedOptions& options,
                                        std::FILE* out, std::FILE* err);

}  // namespace app
