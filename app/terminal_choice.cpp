#include "app/terminal_choice.h"

#include <cstdlib>
#include <string_view>

#include "frontend/colour_depth.h"
#include "frontend/profile_detection.h"

namespace app {

namespace {

// A profile the user forced skips the terminal's answers: pictures go as the environment says.
frontend::TerminalProfile forced(frontend::ColourDepth depth, frontend::PaletteControl palette) {
    frontend::TerminalProfile p;
    p.depth = depth;
    p.palette = palette;
    p.graphics = frontend::graphicsFromEnvironment();
    return p;
}

}  // namespace

std::optional<frontend::TerminalProfile> chosenProfile(ColourMode mode) {
    const char* term = std::getenv("TERM");
    const bool linuxConsole = term != nullptr && std::string_view(term) == "linux";
    switch (mode) {
        case ColourMode::Auto:
            return std::nullopt;
        case ColourMode::Palette:
            return forced(frontend::detectColourDepth(),
                          linuxConsole ? frontend::PaletteControl::LinuxConsole
                                       : frontend::PaletteControl::Osc4);
        case ColourMode::Direct:
            return forced(frontend::ColourDepth::TrueColour, frontend::PaletteControl::None);
        case ColourMode::Xterm256:
            return forced(frontend::ColourDepth::Xterm256, frontend::PaletteControl::None);
    }
    return std::nullopt;
}

std::optional<frontend::GraphicsProtocol> chosenGraphics(GraphicsMode mode) {
    switch (mode) {
        case GraphicsMode::Auto:
            return std::nullopt;
        case GraphicsMode::Symbols:
            return frontend::GraphicsProtocol::Symbols;
        case GraphicsMode::Sixel:
            return frontend::GraphicsProtocol::Sixel;
        case GraphicsMode::Kitty:
            return frontend::GraphicsProtocol::Kitty;
        case GraphicsMode::Iterm:
            return frontend::GraphicsProtocol::Iterm;
    }
    return std::nullopt;
}

}  // namespace app
