#pragma once
#include <optional>
#include <string>
#include <utility>

namespace frontend {

// A 0-based cell: column, row.
using CellPosition = std::pair<int, int>;

// The scroll region the terminal has now, 0-based and inclusive. Relative cursor moves stop at
// its edges and a carriage return goes to its left margin, so moves across them are absolute.
struct Margins {
    int top = 0, bottom = 1 << 20, left = 0, right = 1 << 20;
    friend bool operator==(const Margins&, const Margins&) = default;
};

// The shortest sequence that takes the terminal's cursor from `from` (unknown: nothing may be
// assumed) to the cell. No line feeds: they would scroll at the bottom margin.
std::string cursorMove(const std::optional<CellPosition>& from, int column, int row,
                       const Margins& margins = {});

// The absolute form, always valid.
std::string cursorTo(int column, int row);

}  // namespace frontend
