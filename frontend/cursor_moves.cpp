#include "frontend/cursor_moves.h"

namespace frontend {

namespace {

std::string csi(int n, char final) {
    return "\x1b[" + (n == 1 ? std::string() : std::to_string(n)) + final;
}

void keepShorter(std::string& best, std::string candidate) {
    if (candidate.size() < best.size())
        best = std::move(candidate);
}

// Whether a relative move from a to b on one axis meets no margin it would stop at.
bool clearOf(int a, int b, int low, int high) {
    if (b < a)
        return !(b < low && low <= a);
    return !(a <= high && high < b);
}

}  // namespace

std::string cursorTo(int column, int row) {
    if (row == 0 && column == 0)
        return "\x1b[H";
    if (column == 0)
        return "\x1b[" + std::to_string(row + 1) + "H";
    return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

std::string cursorMove(const std::optional<CellPosition>& from, int column, int row,
                       const Margins& margins) {
    std::string best = cursorTo(column, row);
    if (!from)
        return best;
    const auto [fromColumn, fromRow] = *from;
    if (fromColumn == column && fromRow == row)
        return {};
    if (!clearOf(fromRow, row, margins.top, margins.bottom))
        return best;
    std::string vertical;
    if (row < fromRow)
        vertical = csi(fromRow - row, 'A');
    else if (row > fromRow)
        vertical = csi(row - fromRow, 'B');
    // A carriage return goes to column 0 only where no left margin stands in its way.
    const bool returnReachesZero = margins.left == 0 || fromColumn < margins.left;
    const std::string toColumnZero = returnReachesZero ? "\r" : csi(1, 'G');
    if (clearOf(fromColumn, column, margins.left, margins.right)) {
        std::string horizontal;
        if (column > fromColumn)
            horizontal = csi(column - fromColumn, 'C');
        else if (column < fromColumn)
            horizontal = column == 0 ? toColumnZero : csi(fromColumn - column, 'D');
        keepShorter(best, vertical + horizontal);
    }
    keepShorter(best, vertical + (column == 0 ? toColumnZero : csi(column + 1, 'G')));
    if (column == fromColumn)
        keepShorter(best, csi(row + 1, 'd'));
    return best;
}

}  // namespace frontend
