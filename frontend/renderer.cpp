#include "frontend/renderer.h"

#include <algorithm>
#include <map>

#include "codepage/cp437.h"

namespace frontend {

namespace {

// Unchanged cells between two changed ones are sent again rather than skipped over when
// there are at most this many and they need no colour change: cheaper than a cursor move.
constexpr int maxRewrittenGap = 3;
// A run of cells of one colour is erased (ECH, four bytes below ten cells) rather than written
// from this length on; from a longer one when a cell right after it needs drawing, since the
// erase does not move the cursor past the run and the move costs four bytes more.
constexpr int minErasedRun = 5;
constexpr int minErasedRunBeforeMore = 9;
constexpr uint8_t fullBlock = 0xDB;

bool blankGlyph(uint8_t ch) {
    return ch == 0 || ch == ' ' || ch == 0xFF;
}

}  // namespace

void Renderer::invalidate() {
    shown_.clear();
    shownColumns_ = shownRows_ = 0;
    shownColours_.reset();
    terminal_->forget();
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

// The one colour a blank shows all over: its background. Blanks of one background look the
// same whatever their glyph or unseen foreground, so they may stand for one another.
template <class Cell>
std::optional<Ink> blankColour(const Cell& c) {
    if (c.pen.underline || !blankGlyph(c.ch))
        return std::nullopt;
    return c.pen.bg;
}

// A full block that does not blink covers its cell with its foreground: its background is
// not seen. It is still a full block, never a blank: fonts draw the two apart, and a copy
// of the screen's text must give the document's character.
template <class Cell>
bool hidesBackground(const Cell& c) {
    return c.ch == fullBlock && !c.pen.blink && !c.pen.underline;
}

template <class Cell>
bool looksSame(const Cell& a, const Cell& b) {
    const std::optional<Ink> sa = blankColour(a), sb = blankColour(b);
    if (sa || sb)
        return sa == sb;
    if (hidesBackground(a) && hidesBackground(b))
        return a.pen.fg == b.pen.fg;
    return a == b;
}

template <class Cell>
uint64_t lookKey(const Cell& c) {
    if (const std::optional<Ink> blank = blankColour(c))
        return 1ull << 63 | *blank;
    if (hidesBackground(c))
        return 1ull << 62 | c.pen.fg;
    return static_cast<uint64_t>(c.ch) << 48 ^ static_cast<uint64_t>(c.pen.fg) << 24 ^ c.pen.bg ^
           (c.pen.blink ? 1ull << 56 : 0) ^ (c.pen.underline ? 1ull << 57 : 0);
}

// What a cell takes after a fill whose colour is not known (a scroll's, in a terminal that
// fills with its own default background): a blank of a colour no cell has, unlike every cell.
constexpr Ink unknownInk = 0xFFFFFFFFu;

}  // namespace

bool Renderer::changed(const std::vector<TermCell>& cells, size_t i, bool all) const {
    return all || !looksSame(cells[i], shown_[i]);
}

void Renderer::moveTo(std::string& out, int column, int row) {
    out += cursorMove(terminal_->at, column, row, margins_.value_or(Margins{}));
    terminal_->at = CellPosition{column, row};
}

void Renderer::setPen(std::string& out, const Pen& pen) {
    out += penChange(terminal_->pen, pen, profile_);
    terminal_->pen = pen;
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
    terminal_->at = CellPosition{0, 0};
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
    const bool fillsWithPen = profile_.backgroundColourErase;
    screens.cellsToFill = [&](int row, int left, int right) {
        if (!fillsWithPen)
            return right - left + 1;
        int n = 0;
        for (int c = left; c <= right; ++c)
            n += blankColour(cells[static_cast<size_t>(row * columns + c)]) ? 0 : 1;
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
    // have one colour mostly. A terminal without background colour erase takes its own, and
    // those rows are drawn in full afterwards.
    Pen fill =
        terminal_->pen.value_or(cells[static_cast<size_t>(exposedTop * columns + m.left)].pen);
    fill.underline = false;
    if (fillsWithPen) {
        std::map<Ink, int> colours;
        for (int r = exposedTop; r < exposedTop + n; ++r)
            for (int c = m.left; c <= m.right; ++c)
                if (const auto blank = blankColour(cells[static_cast<size_t>(r * columns + c)]))
                    ++colours[*blank];
        if (!colours.empty())
            fill.bg = std::max_element(colours.begin(), colours.end(), [](auto& a, auto& b) {
                          return a.second < b.second;
                      })->first;
    }

    setMargins(out, Margins{m.top, m.bottom, m.left, m.right});
    if (fillsWithPen)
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
    Pen shownFill = fill;
    if (!fillsWithPen)
        shownFill.bg = unknownInk;
    for (int r = exposedTop; r < exposedTop + n; ++r)
        for (int c = m.left; c <= m.right; ++c)
            shown_[at(r, c)] = TermCell{' ', shownFill};
}

namespace {

template <class Cell>
PenNeed needOf(const Cell& c) {
    PenNeed n{c.pen};
    if (blankColour(c)) {
        n.anyFg = true;
        n.anyBlink = true;
    } else if (hidesBackground(c)) {
        n.anyBg = true;
    }
    return n;
}

// Up to this many segments are drawn in the order that costs least to go from one to the
// next (a colour change in 24-bit costs more than most cursor moves); more than that, in
// reading order.
constexpr size_t reorderedSegments = 64;

}  // namespace

int Renderer::segmentEnd(int column) const {
    if (marginModeOn_ && margins_ && column <= margins_->right)
        return std::min(shownColumns_ - 1, margins_->right);
    return shownColumns_ - 1;
}

void Renderer::planRow(const std::vector<TermCell>& cells, int row, bool all,
                       std::vector<Segment>& segments) const {
    const auto at = [&](int c) { return static_cast<size_t>(row * shownColumns_ + c); };
    int column = 0;
    while (column < shownColumns_) {
        if (!changed(cells, at(column), all)) {
            ++column;
            continue;
        }
        const int end = segmentEnd(column);
        const std::optional<Ink> colour = blankColour(cells[at(column)]);
        if (colour && profile_.backgroundColourErase) {
            int last = column;
            for (int c = column + 1; c <= end && blankColour(cells[at(c)]) == colour; ++c)
                if (changed(cells, at(c), all))
                    last = c;
            // An erase leaves the cursor where it was, so a cell drawn right after it costs a
            // move more.
            const bool followed = last + 1 < shownColumns_ && changed(cells, at(last + 1), all);
            if (last - column + 1 >= (followed ? minErasedRunBeforeMore : minErasedRun)) {
                // An erase fills with the background, whatever the run's cells show theirs with.
                PenNeed fill{cells[at(column)].pen, true, false, true};
                fill.pen.bg = *colour;
                fill.pen.underline = false;
                segments.push_back({row, column, last - column + 1, true, fill});
                column = last + 1;
                continue;
            }
        }
        PenNeed need = needOf(cells[at(column)]);
        int last = column;
        for (int c = column + 1; c <= end;) {
            if (changed(cells, at(c), all)) {
                const std::optional<PenNeed> both = combine(need, needOf(cells[at(c)]));
                if (!both)
                    break;
                need = *both;
                last = c++;
                continue;
            }
            // A short gap of unchanged cells is written again rather than moved over, when the
            // same pen draws it.
            int after = c;
            while (after <= end && !changed(cells, at(after), all) && after - c < maxRewrittenGap)
                ++after;
            if (after > end || !changed(cells, at(after), all))
                break;
            std::optional<PenNeed> bridged = need;
            for (int k = c; k < after && bridged; ++k)
                bridged = combine(*bridged, needOf(cells[at(k)]));
            if (!bridged)
                break;
            need = *bridged;
            c = after;
        }
        segments.push_back({row, column, last - column + 1, false, need});
        column = last + 1;
    }
}

size_t Renderer::cheapestNext(const std::vector<Segment>& segments,
                              const std::vector<bool>& done) const {
    size_t best = segments.size();
    size_t bestCost = SIZE_MAX;
    for (size_t k = 0; k < segments.size(); ++k) {
        if (done[k])
            continue;
        const Segment& s = segments[k];
        const size_t cost =
            cursorMove(terminal_->at, s.column, s.row, margins_.value_or(Margins{})).size() +
            penChange(terminal_->pen, penMeeting(terminal_->pen, s.need), profile_).size();
        if (cost < bestCost) {
            best = k;
            bestCost = cost;
        }
    }
    return best;
}

void Renderer::drawSegment(std::string& out, const std::vector<TermCell>& cells, const Segment& s) {
    const auto at = [&](int c) { return static_cast<size_t>(s.row * shownColumns_ + c); };
    moveTo(out, s.column, s.row);
    const Pen p = penMeeting(terminal_->pen, s.need);
    setPen(out, p);
    if (s.erase) {
        out += "\x1b[" + std::to_string(s.count) + "X";
        for (int c = s.column; c < s.column + s.count; ++c)
            shown_[at(c)] = TermCell{' ', p};
        return;  // the cursor stays where it was
    }
    const int last = s.column + s.count - 1;
    const int lastColumn = segmentEnd(s.column);
    for (int c = s.column; c <= last; ++c) {
        const uint8_t ch = cells[at(c)].ch;
        const std::string_view glyph = codepage::cp437ToUtf8(ch);
        out += glyph;
        shown_[at(c)] = TermCell{ch, p};
        if (!profile_.repeat || (glyph.size() > 1 && !profile_.repeatWide))
            continue;
        // The same glyph in the cells that follow, with REP. A repeat that leaves the cursor in
        // the last column (or the right margin's) sets some terminals waiting to wrap as if it
        // had written there, so it stops one short of that.
        int runEnd = c;
        while (runEnd + 1 <= last && cells[at(runEnd + 1)].ch == ch && runEnd + 1 < lastColumn - 1)
            ++runEnd;
        const int n = runEnd - c;
        const std::string repeat = "\x1b[" + (n == 1 ? std::string() : std::to_string(n)) + "b";
        if (n * static_cast<int>(glyph.size()) <= static_cast<int>(repeat.size()))
            continue;
        out += repeat;
        for (int k = c + 1; k <= runEnd; ++k)
            shown_[at(k)] = TermCell{ch, p};
        c = runEnd;
    }
    // Writing into the last column, or the right margin from inside it, leaves the terminal
    // waiting to wrap: where the cursor stands then is not certain.
    if (last < lastColumn)
        terminal_->at = CellPosition{last + 1, s.row};
    else
        terminal_->at.reset();
}

void Renderer::drawChanges(std::string& out, const std::vector<TermCell>& cells, bool all) {
    std::vector<Segment> segments;
    for (int row = 0; row < shownRows_; ++row)
        planRow(cells, row, all, segments);
    if (segments.size() > reorderedSegments) {
        for (const Segment& s : segments)
            drawSegment(out, cells, s);
        return;
    }
    std::vector<bool> done(segments.size(), false);
    for (size_t n = 0; n < segments.size(); ++n) {
        const size_t k = cheapestNext(segments, done);
        done[k] = true;
        drawSegment(out, cells, segments[k]);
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
        terminal_->at = CellPosition{0, 0};
    }
    drawPalette(out, frame);
    if (!all)
        scroll(out, cells, frame.columns, frame.rows);
    drawChanges(out, cells, all);
    drawCursor(out, frame.cursor);
    return out;
}

}  // namespace frontend
