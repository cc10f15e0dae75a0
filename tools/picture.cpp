#include "tools/picture.h"

#include <algorithm>

namespace art {

bool looksSame(const Cell& a, const Cell& b) {
    if (a.character != b.character)
        return false;
    if (a.character == ' ')
        return (a.attribute & 0xF0) == (b.attribute & 0xF0);
    return a.attribute == b.attribute;
}

std::optional<size_t> firstDifference(const std::vector<Cell>& a, const std::vector<Cell>& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (!looksSame(a[i], b[i]))
            return i;
    }
    if (a.size() != b.size())
        return std::min(a.size(), b.size());
    return std::nullopt;
}

std::vector<Cell> renderPicture(const Picture& picture, Cell blank, int rows) {
    std::vector<Cell> screen(static_cast<size_t>(rows * screenColumns), blank);
    for (size_t r = 0; r < picture.rows.size(); ++r) {
        const int row = picture.firstRow + static_cast<int>(r);
        if (row < 1 || row > rows)
            continue;
        const auto& cells = picture.rows[r];
        for (size_t c = 0; c < cells.size() && c < static_cast<size_t>(screenColumns); ++c) {
            screen[static_cast<size_t>((row - 1) * screenColumns) + c] = cells[c];
        }
    }
    return screen;
}

}  // namespace art
