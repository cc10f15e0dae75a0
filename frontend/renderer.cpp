#include "frontend/renderer.h"

#include "frontend/cp437.h"

namespace frontend {

namespace {

// Unchanged cells between two changed ones are sent again rather than skipped over when
// there are at most this many and they need no colour change: cheaper than a cursor move.
constexpr int maxRewrittenGap = 3;

}  // namespace

std::string Renderer::cursorTo(int column, int row) {
    return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

void Renderer::invalidate() {
    shown_.clear();
    shownColumns_ = shownRows_ = 0;
    pen_.reset();
    at_.reset();
    cursorVisible_.reset();
    cursorShape_.reset();
}

Renderer::Ink Renderer::ink(machine::Rgb c) const {
    if (depth_ == ColourDepth::Xterm256)
        return nearestXterm256(c);
    return static_cast<Ink>(c.r) << 16 | static_cast<Ink>(c.g) << 8 | c.b;
}

std::vector<Renderer::TermCell> Renderer::toTermCells(const Frame& frame) const {
    // A screen holds a handful of colours; finding the nearest palette entry for each cell
    // again would cost more than all the rest of the frame.
    std::vector<std::pair<machine::Rgb, Ink>> known;
    auto inkOf = [&](machine::Rgb c) {
        for (const auto& [rgb, value] : known) {
            if (rgb == c)
                return value;
        }
        known.emplace_back(c, ink(c));
        return known.back().second;
    };
    std::vector<TermCell> cells(frame.cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        const CellLook& look = frame.cells[i];
        cells[i].ch = look.ch;
        cells[i].pen = Pen{inkOf(look.fg), inkOf(look.bg), look.blink, look.underline};
    }
    return cells;
}

void Renderer::moveTo(std::string& out, int column, int row) {
    if (at_ && at_->second == row && at_->first == column)
        return;
    if (at_ && at_->second == row && at_->first < column) {
        const int n = column - at_->first;
        out += n == 1 ? std::string("\x1b[C") : "\x1b[" + std::to_string(n) + "C";
    } else {
        out += cursorTo(column, row);
    }
    at_ = {column, row};
}

void Renderer::appendInk(std::string& out, int base, Ink value) const {
    out += std::to_string(base);
    if (depth_ == ColourDepth::Xterm256) {
        out += ";5;" + std::to_string(value);
    } else {
        out += ";2;" + std::to_string(value >> 16) + ";" + std::to_string((value >> 8) & 0xFF) +
               ";" + std::to_string(value & 0xFF);
    }
}

void Renderer::setPen(std::string& out, const Pen& pen) {
    if (pen_ && *pen_ == pen)
        return;
    std::string params;
    auto add = [&params](const std::string& p) {
        if (!params.empty())
            params += ';';
        params += p;
    };
    const bool fresh = !pen_;
    if (fresh)
        add("0");
    if (fresh || pen_->fg != pen.fg) {
        std::string p;
        appendInk(p, 38, pen.fg);
        add(p);
    }
    if (fresh || pen_->bg != pen.bg) {
        std::string p;
        appendInk(p, 48, pen.bg);
        add(p);
    }
    if ((fresh && pen.blink) || (!fresh && pen_->blink != pen.blink))
        add(pen.blink ? "5" : "25");
    if ((fresh && pen.underline) || (!fresh && pen_->underline != pen.underline))
        add(pen.underline ? "4" : "24");
    out += "\x1b[" + params + "m";
    pen_ = pen;
}

void Renderer::drawCells(std::string& out, const std::vector<TermCell>& cells, int columns,
                         int rows, bool all) {
    auto changed = [&](size_t i) { return all || !(cells[i] == shown_[i]); };
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const size_t i = static_cast<size_t>(row * columns + column);
            if (!changed(i))
                continue;
            // Bridge a short gap of unchanged cells by writing them again.
            if (at_ && at_->second == row && at_->first < column &&
                column - at_->first <= maxRewrittenGap) {
                bool samePen = true;
                for (int c = at_->first; c < column; ++c)
                    samePen = samePen && pen_ && cells[row * columns + c].pen == *pen_;
                if (samePen) {
                    for (int c = at_->first; c < column; ++c)
                        out += cp437ToUtf8(cells[row * columns + c].ch);
                    at_->first = column;
                }
            }
            moveTo(out, column, row);
            setPen(out, cells[i].pen);
            out += cp437ToUtf8(cells[i].ch);
            if (column + 1 < columns) {
                at_->first = column + 1;
            } else {
                at_.reset();
            }
        }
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
    drawCells(out, cells, frame.columns, frame.rows, all);
    drawCursor(out, frame.cursor);
    shown_ = cells;
    shownColumns_ = frame.columns;
    shownRows_ = frame.rows;
    return out;
}

}  // namespace frontend
