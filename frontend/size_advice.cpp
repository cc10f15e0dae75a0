#include "frontend/size_advice.h"

#include <string_view>

namespace frontend {

namespace {

bool isSet(const EnvLookup& env, const char* name) {
    const char* value = env(name);
    return value != nullptr && *value != '\0';
}

}  // namespace

std::string sizeAdvice(const TerminalSize& size, int columns, int rows, const EnvLookup& env) {
    const std::string wanted = std::to_string(columns) + "x" + std::to_string(rows);
    std::string lines[2];
    if (isSet(env, "TMUX")) {
        lines[0] = "In tmux: tmux resize-window -x " + std::to_string(columns) + " -y " +
                   std::to_string(rows);
        lines[1] = "(or zoom the pane: prefix, then z)";
    } else if (isSet(env, "XTERM_VERSION")) {
        lines[0] = "Make the window " + wanted + ", or start xterm";
        lines[1] = "with -xrm '*allowWindowOps: true'.";
    } else {
        lines[0] = "Make the window " + wanted + " or larger";
        lines[1] = "(or its font smaller).";
    }
    // Below the notice's three lines, as far as the terminal holds them.
    std::string out;
    int row = 4;
    for (const std::string& line : lines) {
        if (row > size.rows || static_cast<int>(line.size()) > size.columns)
            break;
        out += "\r\n" + line;
        ++row;
    }
    return out;
}

}  // namespace frontend
