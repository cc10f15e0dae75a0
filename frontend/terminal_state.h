#pragma once
#include <memory>
#include <optional>

#include "frontend/cursor_moves.h"
#include "frontend/pen.h"

namespace frontend {

// What the front end knows of the terminal between its writes: the pen the terminal draws
// with and where its cursor stands, each nothing where a write left it unknown (after writing
// into a row's last cell, where terminals wait to wrap, say). The text and the picture
// renderer write into the same terminal, so they keep one of these between them: what one
// leaves, the other starts from.
struct TerminalState {
    std::optional<Pen> pen;
    std::optional<CellPosition> at;

    void forget() {
        pen.reset();
        at.reset();
    }
};

using SharedTerminalState = std::shared_ptr<TerminalState>;

}  // namespace frontend
