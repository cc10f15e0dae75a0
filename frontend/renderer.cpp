#include "frontend/renderer.h"

#include <algorithm>
#include <map>

#include "frontend/cp437.h"

namespace frontend {

namespace {

// Unchanged cells between two changed ones are sent again rather than skipped over when
// there are at most this many and they need no colour change: cheaper than a cursor move.
constexpr int maxRewrittenGap = 3;
// A run of cells of one colour is erased (ECH) rather than written from this length on.
constexpr int minErasedRun = 6;
constexpr uint8_t fullBlock = 0xDB;

bool blankGlyph(uint8_t ch) {
    return ch == 0 || ch == ' ' || ch == 0xFF;
}

}  // namespace

void Renderer::invalidate() {
    shown_.clear();
    shownColumns_ = shownRows_ = 0;
    shownColours_.reset();
    pen_.reset();
    at_.reset();
    margins_.reset();
    cursorVisible_.reset();
    cursorShape_.reset();
}

void Renderer::setProfile(const TerminalProfile& profile) {
    profile_ = profile;
    invalidate();
}

Ink Renderer::ink(machine::Rgb c, uint8_t colour) const {
    if (profile_.usesPalette())
        return colour & 15;
    if (profile_.depth == ColourDepth::Xterm256)
        return nearestXterm256(c);
    return static_cast<Ink>(c.r) << 16 | static_cast<Ink>(c.g) << 8 | c.b;
}

std::vector<Renderer::TermCell> Renderer::toTermCells(const Frame& frame) const {
    // A screen holds a handful of colours; finding the nearest palette entry for each cell
    // again would cost more than all the rest of the frame.
    std::vector<std::pair<machine::Rgb, Ink>> known;
    auto inkOf = [&](machine::Rgb c, uint8_t colour) {
        if (profile_.usesPalette())
            return ink(c, colour);
        for (const auto& [rgb, value] : known) {
            if (rgb == c)
                return value;
        }
        known.emplace_back(c, ink(c, colour));
        return known.back().second;
    };
    std::vector<TermCell> cells(frame.cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        const CellLook& look = frame.cells[i];
        cells[i].ch = look.ch;
        cells[i].pen = Pen{inkOf(look.fg, look.fgColour), inkOf(look.bg, look.bgColour), look.blink,
                           look.underline};
    }
    return cells;
}

namespace {

// The one colour a cell shows all over, if it shows one: a blank's background, a full block's
// foreground. Other parts of such a cell (a blank's foreground) are not seen.
template <class Cell>
std::optional<Ink> solidColour(const Cell& c) {
    if (c.pen.underline)
        return std::nullopt;
    if (blankGlyph(c.ch))
        return c.pen.bg;
    if (c.ch == fullBlock && !c.pen.blink)
        return c.pen.fg;
    return std::nullopt;
}

template <class Cell>
bool looksSame(const Cell& a, const Cell& b) {
    const std::optional<Ink> sa = solidColour(a), sb = solidColour(b);
    if (sa || sb)
        return sa == sb;
    return a == b;
}

template <class Cell>
uint64_t lookKey(const Cell& c) {
    if (const std::optional<Ink> solid = solidColour(c))
        return 1ull << 63 | *solid;
    return static_cast<uint64_t>(c.ch) << 48 ^ static_cast<uint64_t>(c.pen.fg) << 24 ^ c.pen.bg ^
           (c.pen.blink ? 1ull << 56 : 0) ^ (c.pen.underline ? 1ull << 57 : 0);
}

}  // namespace

bool Renderer::changed(const std::vector<TermCell>& cells, size_t i, bool all) const {
    return all || !looksSame(cells[i], shown_[i]);
}

void Renderer::moveTo(std::string& out, int column, int row) {
    out += cursorMove(at_, column, row, margins_.value_or(Margins{}));
    at_ = CellPosition{column, row};
}

void Renderer::setPen(std::string& out, const Pen& pen) {
    out += penChange(pen_, pen, profile_);
    pen_ = pen;
}

Pen Renderer::penFor(const TermCell& cell) const {
    const std::optional<Ink> solid = solidColour(cell);
    if (!solid || !pen_)
        return cell.pen;
    Pen p = *pen_;
    p.underline = false;
    if (blankGlyph(cell.ch)) {
        p.bg = *solid;
    } else {
        p.fg = *solid;
        p.blink = false;
    }
    return p;
}

void Renderer::drawPalette(std::string& out, const Frame& frame) {
    if (!profile_.usesPalette())
        return;
    out += setSlots(profile_.palette, frame.colours, shownColours_);
    shownColours_ = frame.colours;
}

void Renderer::setMargins(std::string& out, const Margins& wanted) {
    const Margins now = margins_.value_or(Margins{});
    const bool narrow = wanted.left != now.left || wanted.right != now.right;
    if (wanted.top != now.top || wanted.bottom != now.bottom)
        out += "\x1b[" + std::to_string(wanted.top + 1) + ";" + std::to_string(wanted.bottom + 1) +
               "r";
    if (narrow) {
        if (!marginModeOn_)
            out += "\x1b[?69h";
        marginModeOn_ = true;
        out += "\x1b[" + std::to_string(wanted.left + 1) + ";" + std::to_string(wanted.right + 1) +
               "s";
    }
    margins_ = wanted;
    // Setting a margin puts the cursor home.
    at_ = CellPosition{0, 0};
}

void Renderer::scroll(std::string& out, const std::vector<TermCell>& cells, int columns, int rows) {
    RowsToCompare screens;
    screens.rows = rows;
    screens.columns = columns;
    screens.fingerprint = [&](bool newScreen, int row, int left, int right) {
        const std::vector<TermCell>& s = newScreen ? cells : shown_;
        uint64_t h = 1469598103934665603ull;
        for (int c = left; c <= right; ++c)
            h = (h ^ lookKey(s[static_cast<size_t>(row * columns + c)])) * 1099511628211ull;
        return h;
    };
    screens.differingCells = [&](int newRow, int oldRow, int left, int right) {
        int n = 0;
        for (int c = left; c <= right; ++c)
            n += looksSame(cells[static_cast<size_t>(newRow * columns + c)],
                           shown_[static_cast<size_t>(oldRow * columns + c)])
                     ? 0
                     : 1;
        return n;
    };
    screens.cellsToFill = [&](int row, int left, int right) {
        int n = 0;
        for (int c = left; c <= right; ++c)
            n += solidColour(cells[static_cast<size_t>(row * columns + c)]) ? 0 : 1;
        return n;
    };
    if (margins_)
        screens.region =
            ScrollMove{margins_->top, margins_->bottom, margins_->left, margins_->right, 0};
    const std::optional<ScrollMove> move = findScroll(screens, profile_.leftRightMargins);
    if (!move)
        return;
    const ScrollMove m = *move;
    const int n = std::abs(m.shift);
    const int exposedTop = m.shift > 0 ? m.bottom - n + 1 : m.top;

    // The rows the scroll lays bare take the current background: make it theirs, if they
    // have one colour mostly.
    std::map<Ink, int> colours;
    for (int r = exposedTop; r < exposedTop + n; ++r)
        for (int c = m.left; c <= m.right; ++c)
            if (const auto solid = solidColour(cells[static_cast<size_t>(r * columns + c)]))
                ++colours[*solid];
    Pen fill = pen_.value_or(cells[static_cast<size_t>(exposedTop * columns + m.left)].pen);
    fill.underline = false;
    if (!colours.empty())
        fill.bg = std::max_element(colours.begin(), colours.end(), [](auto& a, auto& b) {
                      return a.second < b.second;
                  })->first;

    setMargins(out, Margins{m.top, m.bottom, m.left, m.right});
    setPen(out, fill);
    out += "\x1b[" + (n == 1 ? std::string() : std::to_string(n)) + (m.shift > 0 ? "S" : "T");

    const auto at = [columns](int r, int c) { return static_cast<size_t>(r * columns + c); };
    if (m.shift > 0) {
        for (int r = m.top; r <= m.bottom - n; ++r)
            for (int c = m.left; c <= m.right; ++c)
                shown_[at(r, c)] = shown_[at(r + n, c)];
    } else {
        for (int r = m.bottom; r >= m.top + n; --r)
            for (int c = m.left; c <= m.right; ++c)
                shown_[at(r, c)] = shown_[at(r - n, c)];
    }
    for (int r = exposedTop; r < exposedTop + n; ++r)
        for (int c = m.left; c <= m.right; ++c)
            shown_[at(r, c)] = TermCell{' ', fill};
}

bool Renderer::eraseRun(std::string& out, const std::vector<TermCell>& cells, int row, int column,
                        bool all, int& next) {
    const size_t first = static_cast<size_t>(row * shownColumns_ + column);
    const std::optional<Ink> colour = solidColour(cells[first]);
    if (!colour)
        return false;
    int last = column - 1;
    // An erase stops at the right margin when it starts inside it.
    int end = shownColumns_ - 1;
    if (marginModeOn_ && margins_ && column <= margins_->right)
        end = std::min(end, margins_->right);
    for (int c = column; c <= end; ++c) {
        const size_t i = static_cast<size_t>(row * shownColumns_ + c);
        if (solidColour(cells[i]) != colour)
            break;
        if (changed(cells, i, all))
            last = c;
    }
    const int count = last - column + 1;
    if (count < minErasedRun)
        return false;
    moveTo(out, column, row);
    Pen p = pen_.value_or(cells[first].pen);
    p.bg = *colour;
    p.underline = false;
    setPen(out, p);
    out += "\x1b[" + std::to_string(count) + "X";
    for (int c = column; c <= last; ++c)
        shown_[static_cast<size_t>(row * shownColumns_ + c)] = TermCell{' ', p};
    next = last + 1;
    return true;
}

void Renderer::bridgeGap(std::string& out, const std::vector<TermCell>& cells, int row,
                         int column) {
    if (!at_ || at_->second != row || at_->first >= column ||
        column - at_->first > maxRewrittenGap || !pen_)
        return;
    // Writing into the right margin's column waits to wrap to the next row, at the left margin.
    if (marginModeOn_ && margins_ && at_->first <= margins_->right && margins_->right < column)
        return;
    for (int c = at_->first; c < column; ++c) {
        if (!(penFor(cells[static_cast<size_t>(row * shownColumns_ + c)]) == *pen_))
            return;
    }
    for (int c = at_->first; c < column; ++c) {
        const size_t i = static_cast<size_t>(row * shownColumns_ + c);
        out += cp437ToUtf8(cells[i].ch);
        shown_[i] = TermCell{cells[i].ch, *pen_};
    }
    at_->first = column;
}

void Renderer::drawCell(std::string& out, const TermCell& cell, int column, int row) {
    const Pen p = penFor(cell);
    moveTo(out, column, row);
    setPen(out, p);
    out += cp437ToUtf8(cell.ch);
    shown_[static_cast<size_t>(row * shownColumns_ + column)] = TermCell{cell.ch, p};
    // Writing into the last column, or the right margin from inside it, leaves the terminal
    // waiting to wrap: where the cursor stands then is not certain.
    const bool atRightMargin = marginModeOn_ && margins_ && column == margins_->right;
    if (column + 1 < shownColumns_ && !atRightMargin)
        at_->first = column + 1;
    else
        at_.reset();
}

int Renderer::repeatRun(std::string& out, const std::vector<TermCell>& cells, int row, int column,
                        bool all) {
    const size_t first = static_cast<size_t>(row * shownColumns_ + column);
    if (!profile_.repeat || !at_ || solidColour(cells[first]))
        return 0;
    int end = shownColumns_ - 1;
    if (marginModeOn_ && margins_ && column <= margins_->right)
        end = std::min(end, margins_->right);
    int last = column;
    for (int c = column + 1; c <= end; ++c) {
        const size_t i = static_cast<size_t>(row * shownColumns_ + c);
        if (!(cells[i] == cells[first]))
            break;
        if (changed(cells, i, all))
            last = c;
    }
    const int n = last - column;
    const auto glyphBytes = static_cast<int>(cp437ToUtf8(cells[first].ch).size());
    if (glyphBytes > 1 && !profile_.repeatWide)
        return 0;
    const std::string repeat = "\x1b[" + (n == 1 ? std::string() : std::to_string(n)) + "b";
    if (n * glyphBytes <= static_cast<int>(repeat.size()))
        return 0;
    out += repeat;
    for (int c = column + 1; c <= last; ++c)
        shown_[static_cast<size_t>(row * shownColumns_ + c)] = shown_[first];
    // A repeat that leaves the cursor in the last column (or the right margin's) sets some
    // terminals waiting to wrap as if it had written there: the next cell is placed afresh.
    const int lastColumn = marginModeOn_ && margins_ && column <= margins_->right
                               ? margins_->right
                               : shownColumns_ - 1;
    if (last + 1 < lastColumn)
        at_ = CellPosition{last + 1, row};
    else
        at_.reset();
    return n;
}

void Renderer::drawRow(std::string& out, const std::vector<TermCell>& cells, int row, bool all) {
    int column = 0;
    while (column < shownColumns_) {
        const size_t i = static_cast<size_t>(row * shownColumns_ + column);
        if (!changed(cells, i, all)) {
            ++column;
            continue;
        }
        int next = column;
        if (eraseRun(out, cells, row, column, all, next)) {
            column = next;
            continue;
        }
        bridgeGap(out, cells, row, column);
        drawCell(out, cells[i], column, row);
        column += 1 + repeatRun(out, cells, row, column, all);
    }
}

void Renderer::drawCursor(std::string& out, const CursorLook& cursor) {
    if (!cursor.visible) {
        if (cursorVisible_ != false)
            out += "\x1b[?25l";
        cursorVisible_ = false;
        return;
    }
    moveTo(out, cursor.column, cursor.row);
    if (cursorShape_ != cursor.shape)
        out += cursor.shape == CursorShape::Underline ? "\x1b[4 q" : "\x1b[2 q";
    cursorShape_ = cursor.shape;
    if (cursorVisible_ != true)
        out += "\x1b[?25h";
    cursorVisible_ = true;
}

std::string Renderer::render(const Frame& frame) {
    std::string out;
    const std::vector<TermCell> cells = toTermCells(frame);
    const bool all =
        frame.columns != shownColumns_ || frame.rows != shownRows_ || shown_.size() != cells.size();
    if (all) {
        shown_ = cells;
        shownColumns_ = frame.columns;
        shownRows_ = frame.rows;
        // Whatever regions someone left, and the cursor home.
        out += "\x1b[r";
        if (profile_.leftRightMargins || marginModeOn_)
            out += "\x1b[?69l";
        marginModeOn_ = false;
        margins_ = Margins{0, frame.rows - 1, 0, frame.columns - 1};
        at_ = CellPosition{0, 0};
    }
    drawPalette(out, frame);
    if (!all)
        scroll(out, cells, frame.columns, frame.rows);
    for (int row = 0; row < frame.rows; ++row)
        drawRow(out, cells, row, all);
    drawCursor(out, frame.cursor);
    return out;
}

}  // namespace frontend
