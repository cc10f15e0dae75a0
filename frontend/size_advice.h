#pragma once
#include <string>

#include "frontend/colour_depth.h"
#include "frontend/terminal_session.h"

namespace frontend {

// What the user can do about a terminal too small for a screen of columns x rows, for the
// notice that holds the program: one line per way (CR LF before each), only those that fit a
// terminal of this size. Inside tmux, which sizes its windows itself and takes no resize
// request from a program, its ways; in xterm, whose window operations are off by default,
// the resource that lets the program resize it; everywhere, a larger window or a smaller font.
std::string sizeAdvice(const TerminalSize& size, int columns, int rows, const EnvLookup& env);

}  // namespace frontend
