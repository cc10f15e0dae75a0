#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace frontend {

// A block of rows that moved together between what the terminal shows and the next frame,
// inside columns left..right (all 0-based and inclusive): with the terminal's scroll region
// set to it, one scroll by `shift` rows (up when positive) carries all of them.
struct ScrollMove {
    int top = 0, bottom = 0, left = 0, right = 0;
    int shift = 0;
    friend bool operator==(const ScrollMove&, const ScrollMove&) = default;
};

// What the finder needs to know of two screens of `rows` rows: a fingerprint of row r of the
// new and the old screen over columns left..right (equal rows, equal prints), and how many of
// those cells differ between new row r and old row s.
struct RowsToCompare {
    int rows = 0, columns = 0;
    std::function<uint64_t(bool newScreen, int row, int left, int right)> fingerprint;
    std::function<int(int newRow, int oldRow, int left, int right)> differingCells;
    // The cells of new row r in columns left..right that a scroll's blank fill would not show.
    std::function<int(int row, int left, int right)> cellsToFill;
    // The region the terminal has now: scrolling in it again costs no new margins.
    std::optional<ScrollMove> region;
};

// The scroll that saves the most cells over drawing the rows where they are, if any saves more
// than it costs. With `narrowMargins`, regions that leave the first and last column alone are
// tried too (a frame's sides). A carried row may differ in a few cells (a scroll bar's thumb),
// which are drawn afterwards.
std::optional<ScrollMove> findScroll(const RowsToCompare& screens, bool narrowMargins);

}  // namespace frontend
