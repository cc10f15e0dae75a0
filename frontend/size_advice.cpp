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
    // A window larger than the terminal that shows it is only seen in part, so in tmux the
    // terminal itself comes first: the status line takes a row of it.
    std::string lines[3];
    if (isSet(env, "TMUX")) {
        lines[0] = "In tmux: a larger terminal (the status line";
        lines[1] = "takes a row), prefix z to zoom a split pane,";
        lines[2] = "or for a detached one: tmux resize-window -y " + std::to_string(rows);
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
        if (line.empty() || row > size.rows || static_cast<int>(line.size()) > size.columns)
            break;
        out += "\r\n" + line;
        ++row;
    }
    return out;
}

}  // namespace frontend
