#include "app/terminal_choice.h"

#include <cstdlib>
#include <string_view>

#include "frontend/colour_depth.h"

namespace app {

std::optional<frontend::TerminalProfile> chosenProfile(ColourMode mode) {
    const char* term = std::getenv("TERM");
    const bool linuxConsole = term != nullptr && std::string_view(term) == "linux";
    switch (mode) {
        case ColourMode::Auto:
            return std::nullopt;
        case ColourMode::Palette:
            return frontend::TerminalProfile{frontend::detectColourDepth(),
                                             linuxConsole ? frontend::PaletteControl::LinuxConsole
                                                          : frontend::PaletteControl::Osc4,
                                             false};
        case ColourMode::Direct:
            return frontend::TerminalProfile{frontend::ColourDepth::TrueColour,
                                             frontend::PaletteControl::None, false, false, false};
        case ColourMode::Xterm256:
            return frontend::TerminalProfile{frontend::ColourDepth::Xterm256,
                                             frontend::PaletteControl::None, false, false, false};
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
