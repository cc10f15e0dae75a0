#pragma once
#include <optional>

#include "app/host_options.h"
#include "frontend/terminal_profile.h"

namespace app {

// The way of drawing the user chose with --colour; none for what the terminal answers.
std::optional<frontend::TerminalProfile> chosenProfile(ColourMode mode);

// The way of sending pictures the user chose with --graphics; none for what the terminal
// answers.
std::optional<frontend::GraphicsProtocol> chosenGraphics(GraphicsMode mode);

}  // namespace app
