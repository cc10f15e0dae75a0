#pragma once
#include <cstdint>
#include <optional>
#include <vector>

namespace art {

constexpr int screenColumns = 80;
constexpr int screenRows = 25;

// One text screen cell: a code page 437 character and its attribute.
struct Cell {
    uint8_t character = ' ';
    uint8_t attribute = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
};

// A picture for the 80-column text screen. Each row holds the cells it draws from column 1 on;
// cells past a row's end are left as the screen had them.
struct Picture {
    int firstRow = 1;  // 1-based screen row of rows[0]
    std::vector<std::vector<Cell>> rows;
};

// Whether two cells look the same on the screen: a space shows nothing of its foreground, only
// its background and bit 7.
bool looksSame(const Cell& a, const Cell& b);

// The index of the first cell where two screens of the same size look different.
std::optional<size_t> firstDifference(const std::vector<Cell>& a, const std::vector<Cell>& b);

// The screen, `rows` rows of 80 cells row after row, that the picture leaves when it is drawn
// over a screen filled with `blank`.
std::vector<Cell> renderPicture(const Picture& picture, Cell blank, int rows = screenRows);

}  // namespace art
