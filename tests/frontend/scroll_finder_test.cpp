// The scroll finder's choices, one rule a scene. A wrong choice costs only bytes (the renderer
// draws whatever the scroll missed), so the screens would not show it: the choice itself is
// checked here, and the bytes of docview's scrolls in the renderer's byte budget.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "frontend/scroll_finder.h"

namespace {

using frontend::ScrollMove;

// Two screens as rows of characters, one character a cell; a space is a blank.
struct Scene {
    Scene() = default;
    Scene(std::vector<std::string> b, std::vector<std::string> a)
        : before(std::move(b)), after(std::move(a)) {}
    std::vector<std::string> before, after;
    std::optional<ScrollMove> region;

    std::optional<ScrollMove> find(bool narrowMargins = false) const {
        frontend::RowsToCompare s;
        s.rows = static_cast<int>(after.size());
        s.columns = static_cast<int>(after[0].size());
        const auto cells = [this](bool newScreen, int row, int left, int right) {
            const std::string& r = (newScreen ? after : before)[static_cast<size_t>(row)];
            return r.substr(static_cast<size_t>(left), static_cast<size_t>(right - left + 1));
        };
        s.fingerprint = [cells](bool newScreen, int row, int left, int right) {
            return static_cast<uint64_t>(
                std::hash<std::string>{}(cells(newScreen, row, left, right)));
        };
        s.differingCells = [cells](int newRow, int oldRow, int left, int right) {
            const std::string a = cells(true, newRow, left, right),
                              b = cells(false, oldRow, left, right);
            int n = 0;
            for (size_t i = 0; i < a.size(); ++i)
                n += a[i] != b[i] ? 1 : 0;
            return n;
        };
        s.cellsToFill = [cells](int row, int left, int right) {
            int n = 0;
            for (char c : cells(true, row, left, right))
                n += c != ' ' ? 1 : 0;
            return n;
        };
        s.region = region;
        return frontend::findScroll(s, narrowMargins);
    }
};

// A row of `width` cells that differs from every other item's in every cell (for items fewer
// than 26 apart).
std::string item(int n, int width = 40) {
    std::string s;
    for (int i = 0; i < width; ++i)
        s += static_cast<char>('a' + ((n * 5 + i) % 26 + 26) % 26);
    return s;
}
std::string blank(int width = 40) {
    return std::string(static_cast<size_t>(width), ' ');
}

// A list of `rows` rows from `first` on.
std::vector<std::string> list(int first, int rows, int width = 40) {
    std::vector<std::string> r;
    for (int i = 0; i < rows; ++i)
        r.push_back(item(first + i, width));
    return r;
}

TEST(ScrollFinder, AListMovedUpOrDownIsOneScrollOfTheRowsItCarries) {
    Scene up{list(0, 10), list(1, 10)};
    EXPECT_EQ(up.find(), (ScrollMove{0, 9, 0, 39, 1}));
    Scene down{list(3, 10), list(0, 10)};
    EXPECT_EQ(down.find(), (ScrollMove{0, 9, 0, 39, -3}));
    Scene same{list(0, 10), list(0, 10)};
    EXPECT_EQ(same.find(), std::nullopt);
}

TEST(ScrollFinder, OnlyChangedRowsVoteAndOneMovedRowIsNoScroll) {
    // Twelve rows alike that stay (a window's empty inside) would, voting, point at every
    // shift by one, two, three rows before the list's move by eight.
    Scene s;
    for (int i = 0; i < 12; ++i) {
        s.before.push_back("|" + blank(38) + "|");
        s.after.push_back("|" + blank(38) + "|");
    }
    for (const std::string& row : list(0, 13))
        s.before.push_back(row);
    for (const std::string& row : list(8, 13))
        s.after.push_back(row);
    EXPECT_EQ(s.find(), (ScrollMove{12, 24, 0, 39, 8}));

    // One row found elsewhere is a coincidence, however many cells it would save.
    Scene one{list(0, 6), list(0, 6)};
    one.after[1] = one.before[4];
    EXPECT_EQ(one.find(), std::nullopt);
}

TEST(ScrollFinder, TheMostCommonShiftsAreTriedFirst) {
    // Six rows moved up by one; three pairs of rows found by coincidence at other shifts,
    // each of which would pay for itself.
    Scene s{list(0, 24), list(0, 24)};
    for (int r = 0; r < 6; ++r)
        s.after[static_cast<size_t>(r)] = s.before[static_cast<size_t>(r + 1)];
    const auto copy = [&s](int to, int from) {
        for (int k = 0; k < 2; ++k)
            s.after[static_cast<size_t>(to + k)] = s.before[static_cast<size_t>(from + k)];
    };
    copy(8, 20);   // up by 12
    copy(14, 9);   // down by 5
    copy(20, 12);  // down by 8
    EXPECT_EQ(s.find(), (ScrollMove{0, 6, 0, 39, 1}));

    // The most common shift is not always the one that pays: three rows found ten rows up,
    // each on its own, would lay bare ten rows that stay; two rows moved up by one pay.
    Scene lesser{list(0, 24), list(0, 24)};
    for (const int r : {0, 2, 4})
        lesser.after[static_cast<size_t>(r)] = lesser.before[static_cast<size_t>(r + 10)];
    lesser.after[20] = lesser.before[21];
    lesser.after[21] = lesser.before[22];
    EXPECT_EQ(lesser.find(), (ScrollMove{20, 22, 0, 39, 1}));
}

TEST(ScrollFinder, TheRowsLaidBareAreChargedWhatTheScrollAddsToThem) {
    // Two rows carried up by two save 80 cells. The two rows laid bare cost nothing where the
    // scroll's fill shows them (blanks) or where they are new (drawn in any case), and all
    // their cells where they would have stayed as they are.
    Scene blankBelow{list(0, 4), list(2, 2)};
    blankBelow.after.push_back(blank());
    blankBelow.after.push_back(blank());
    EXPECT_EQ(blankBelow.find(), (ScrollMove{0, 3, 0, 39, 2}));
    Scene newBelow{list(0, 4), list(2, 2)};
    newBelow.after.push_back(item(10));
    newBelow.after.push_back(item(11));
    EXPECT_EQ(newBelow.find(), (ScrollMove{0, 3, 0, 39, 2}));
    Scene stayingBelow{list(0, 4), list(2, 2)};
    stayingBelow.after.push_back(item(2));
    stayingBelow.after.push_back(item(3));
    EXPECT_EQ(stayingBelow.find(), std::nullopt) << "80 saved, 80 to draw again, and the scroll";
}

TEST(ScrollFinder, ARunGoesOnThroughRowsThatGainNothing) {
    // A list with blank rows in it: the blanks are the same carried and in place, and the
    // scroll carries the whole list, not only its longest part.
    Scene s;
    for (const std::vector<int>& group : {std::vector<int>{0, 1, 2}, {3, 4, 5, 6}, {7, 8}}) {
        for (int n : group)
            s.before.push_back(item(n));
        s.before.push_back(blank());
    }
    s.after.assign(s.before.begin() + 1, s.before.end());
    s.after.push_back(blank());
    // Every row but the bottom one moves up by one, the blanks among them too.
    EXPECT_EQ(s.find(), (ScrollMove{0, 11, 0, 39, 1}));
}

TEST(ScrollFinder, CarriedRowsMayNeedAFewCellsDrawnAfterwards) {
    // A scroll bar's thumb moved: three cells to fix up in a carried row keep the run going,
    // four end it.
    for (const auto& [fixups, bottom] : {std::pair{3, 9}, std::pair{4, 5}}) {
        SCOPED_TRACE(fixups);
        Scene s{list(0, 10), list(1, 10)};
        for (int c = 0; c < fixups; ++c)
            s.after[5][static_cast<size_t>(30 + c)] = '#';
        EXPECT_EQ(s.find(), (ScrollMove{0, bottom, 0, 39, 1}));
    }
}

TEST(ScrollFinder, TheRegionSetAlreadyCostsNoMargins) {
    // Two short rows carried save less than a new region costs, more than a scroll.
    Scene s{list(0, 3, 5), list(1, 3, 5)};
    EXPECT_EQ(s.find(), std::nullopt);
    s.region = ScrollMove{0, 2, 0, 4, 0};
    EXPECT_EQ(s.find(), (ScrollMove{0, 2, 0, 4, 1}));
    // Inside a region set already, two rows of two cells save more than the scroll costs; of
    // one cell, less.
    Scene two{list(0, 3, 2), list(1, 3, 2)};
    two.region = ScrollMove{0, 2, 0, 1, 0};
    EXPECT_EQ(two.find(), (ScrollMove{0, 2, 0, 1, 1}));
    Scene one{list(0, 3, 1), list(1, 3, 1)};
    one.region = ScrollMove{0, 2, 0, 0, 0};
    EXPECT_EQ(one.find(), std::nullopt);
}

TEST(ScrollFinder, InsideAFramesSidesWhereMarginsAllow) {
    // The sides stay; the list inside them moves.
    Scene s;
    for (int r = 0; r < 10; ++r) {
        s.before.push_back("|" + item(r, 38) + (r == 2 ? "#" : "|"));
        s.after.push_back("|" + item(r + 1, 38) + (r == 6 ? "#" : "|"));
    }
    EXPECT_EQ(s.find(true), (ScrollMove{0, 9, 1, 38, 1}));
    EXPECT_EQ(s.find(false), (ScrollMove{0, 9, 0, 39, 1})) << "the whole width, sides fixed up";
}

}  // namespace
