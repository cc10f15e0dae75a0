#include "frontend/scroll_finder.h"

#include <algorithm>
#include <map>

namespace frontend {

namespace {

// A carried row may need this many cells drawn after the scroll.
constexpr int maxFixups = 3;
// What setting a region costs, and scrolling, in cells' worth of bytes.
constexpr int marginsCost = 12;
constexpr int scrollCost = 3;
// Shifts that fewer rows than this point at are not worth a look.
constexpr int minVotes = 2;
constexpr size_t shiftsTried = 3;

struct Candidate {
    ScrollMove move;
    int gain = 0;
};

// Shifts that exactly equal rows suggest, the most common first.
std::vector<int> likelyShifts(const RowsToCompare& s, int left, int right) {
    std::vector<uint64_t> before(static_cast<size_t>(s.rows)), after(before);
    for (int r = 0; r < s.rows; ++r) {
        before[static_cast<size_t>(r)] = s.fingerprint(false, r, left, right);
        after[static_cast<size_t>(r)] = s.fingerprint(true, r, left, right);
    }
    std::map<int, int> votes;
    for (int r = 0; r < s.rows; ++r) {
        // A row that did not change points at no move; neither do rows found all over.
        if (after[static_cast<size_t>(r)] == before[static_cast<size_t>(r)])
            continue;
        for (int o = 0; o < s.rows; ++o) {
            if (o != r && after[static_cast<size_t>(r)] == before[static_cast<size_t>(o)])
                ++votes[o - r];
        }
    }
    std::vector<std::pair<int, int>> ranked(votes.begin(), votes.end());
    std::sort(ranked.begin(), ranked.end(),
              [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<int> shifts;
    for (const auto& [shift, count] : ranked) {
        if (count < minVotes || shifts.size() == shiftsTried)
            break;
        shifts.push_back(shift);
    }
    return shifts;
}

// The best region for one shift: the longest-saving run of rows that the shift carries.
Candidate bestRun(const RowsToCompare& s, int left, int right, int shift) {
    Candidate best;
    int runStart = -1, runGain = 0;
    const auto close = [&](int lastRow) {
        if (runStart < 0)
            return;
        const int top = shift > 0 ? runStart : runStart + shift;
        const int bottom = shift > 0 ? lastRow + shift : lastRow;
        const ScrollMove move{top, bottom, left, right, shift};
        // The rows laid bare are drawn afresh, within the region's columns.
        const int n = shift > 0 ? shift : -shift;
        const int exposedTop = shift > 0 ? bottom - n + 1 : top;
        int exposed = 0;
        for (int r = exposedTop; r < exposedTop + n; ++r)
            exposed += s.cellsToFill(r, left, right) - s.differingCells(r, r, left, right);
        const bool regionSet = s.region && s.region->top == top && s.region->bottom == bottom &&
                               s.region->left == left && s.region->right == right;
        const int gain = runGain - exposed - scrollCost - (regionSet ? 0 : marginsCost);
        if (gain > best.gain)
            best = {move, gain};
        runStart = -1;
        runGain = 0;
    };
    for (int r = 0; r < s.rows; ++r) {
        const int from = r + shift;
        if (from < 0 || from >= s.rows) {
            close(r - 1);
            continue;
        }
        const int carried = s.differingCells(r, from, left, right);
        const int inPlace = s.differingCells(r, r, left, right);
        if (carried > maxFixups || carried > inPlace) {
            close(r - 1);
            continue;
        }
        if (runStart < 0)
            runStart = r;
        runGain += inPlace - carried;
    }
    close(s.rows - 1);
    return best;
}

}  // namespace

std::optional<ScrollMove> findScroll(const RowsToCompare& s, bool narrowMargins) {
    std::vector<std::pair<int, int>> ranges{{0, s.columns - 1}};
    if (narrowMargins && s.columns > 2)
        ranges.emplace_back(1, s.columns - 2);
    Candidate best;
    for (const auto& [left, right] : ranges) {
        for (int shift : likelyShifts(s, left, right)) {
            const Candidate c = bestRun(s, left, right, shift);
            if (c.gain > best.gain)
                best = c;
        }
    }
    if (best.gain <= 0)
        return std::nullopt;
    return best.move;
}

}  // namespace frontend
