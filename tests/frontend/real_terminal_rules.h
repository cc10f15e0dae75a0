#pragma once
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace testing_support {

// Where libvterm differs from the terminals people use, the bytes are rewritten so that
// libvterm ends up where xterm would:
// - relative cursor moves (CUU, CUD, CUF, CUB) stop at the scroll region's edge when they
//   start inside it or on it, and a carriage return goes to the left margin when the cursor is
//   at it or right of it (libvterm moves CUU and CUD off margin rows and returns to column 1);
//   each becomes the absolute move to where xterm would put the cursor;
// - a character written on the right margin leaves the cursor there, and the next one goes
//   to the left margin of the next row (libvterm writes past the margin);
// - without background colour erase, what erases or scrolls fills with the terminal's default
//   background, not the pen's: it runs with the pen reset, kept and put back around it.
class RealTerminalRules {
  public:
    struct Cursor {
        int row = 0, column = 0;
    };
    explicit RealTerminalRules(int rows, int columns, bool backgroundColourErase)
        : rows_(rows), columns_(columns), backgroundColourErase_(backgroundColourErase) {
        resetMargins();
    }

    // The bytes to give libvterm for `bytes`; `cursor` tells where libvterm's cursor is after
    // the bytes given so far, and `give` takes each piece in order.
    template <class CursorOf, class Give>
    void rewrite(std::string_view bytes, CursorOf cursor, Give give) {
        held_ += bytes;
        std::string_view s = held_;
        size_t plain = 0;  // the start of bytes passed on as they are
        size_t i = 0;
        const auto flush = [&](size_t upTo) {
            if (upTo > plain)
                give(s.substr(plain, upTo - plain));
        };
        while (i < s.size()) {
            if (s[i] == '\r') {
                flush(i);
                wrapPending_ = false;
                const Cursor at = cursor();
                give(cup(at.row, carriageReturnColumn(at.column)));
                plain = ++i;
                continue;
            }
            if (leftRightMode_ && static_cast<unsigned char>(s[i]) >= 0x20 && s[i] != 0x7F) {
                flush(i);
                const size_t next = i + glyphLength(s[i]);
                if (next > s.size()) {
                    held_ = std::string(s.substr(i));
                    return;
                }
                putGlyph(s.substr(i, next - i), cursor, give);
                plain = i = next;
                continue;
            }
            if (s[i] != '\x1b') {
                wrapPending_ = wrapPending_ && s[i] != '\n' && s[i] != '\b';
                ++i;
                continue;
            }
            const std::optional<size_t> end = sequenceEnd(s, i);
            if (!end) {
                flush(i);
                held_ = std::string(s.substr(i));
                return;
            }
            if (s[i + 1] == '[') {
                // What came before reaches libvterm first: the rewrite asks where its cursor is.
                flush(i);
                plain = i;
                wrapPending_ = wrapPending_ && s[*end - 1] == 'm';
                if (std::optional<std::string> instead =
                        rewriteCsi(s.substr(i, *end - i), cursor)) {
                    give(*instead);
                    plain = *end;
                }
            }
            i = *end;
        }
        // libvterm draws wrongly after a character whose UTF-8 came in two writes (as a pty's
        // reads may cut it): the start of one waits for its rest.
        const size_t tail = incompleteUtf8Tail(s.substr(plain));
        flush(s.size() - tail);
        held_ = std::string(s.substr(s.size() - tail));
    }

  private:
    static size_t incompleteUtf8Tail(std::string_view s) {
        for (size_t back = 1; back <= std::min<size_t>(3, s.size()); ++back) {
            const auto c = static_cast<unsigned char>(s[s.size() - back]);
            if (c < 0x80)
                return 0;
            if (c >= 0xC0)
                return glyphLength(static_cast<char>(c)) > back ? back : 0;
        }
        return 0;
    }

    static size_t glyphLength(char first) {
        const auto u = static_cast<unsigned char>(first);
        return u < 0xC0 ? 1 : u < 0xE0 ? 2 : u < 0xF0 ? 3 : 4;
    }

    // Inside left and right margins a glyph written on the right one leaves the cursor there,
    // waiting to wrap to the left margin of the next row (libvterm writes on past the margin).
    template <class CursorOf, class Give>
    void putGlyph(std::string_view glyph, CursorOf cursor, Give give) {
        Cursor at = cursor();
        if (wrapPending_) {
            // A line feed from the left margin: the next row, or the region scrolled.
            give(cup(at.row, left_) + "\n");
            at = cursor();
        }
        wrapPending_ = false;
        give(glyph);
        if (at.column == right_) {
            give(cup(at.row, right_));
            wrapPending_ = true;
        }
    }

    // The end of the escape sequence starting at `i`, if it is all there.
    static std::optional<size_t> sequenceEnd(std::string_view s, size_t i) {
        if (i + 1 >= s.size())
            return std::nullopt;
        const char kind = s[i + 1];
        if (kind == '[') {
            for (size_t k = i + 2; k < s.size(); ++k)
                if (s[k] >= 0x40 && s[k] <= 0x7E)
                    return k + 1;
            return std::nullopt;
        }
        if (kind == ']' || kind == '_' || kind == 'P') {  // strings: to BEL or ST
            for (size_t k = i + 2; k < s.size(); ++k) {
                if (s[k] == '\a' && kind == ']')
                    return k + 1;
                if (s[k] == '\x1b' && k + 1 < s.size() && s[k + 1] == '\\')
                    return k + 2;
            }
            return std::nullopt;
        }
        return i + 2;
    }

    static std::string cup(int row, int column) {
        return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
    }

    void resetMargins() {
        top_ = 0;
        bottom_ = rows_ - 1;
        left_ = 0;
        right_ = columns_ - 1;
    }

    int carriageReturnColumn(int column) const {
        return leftRightMode_ && column >= left_ ? left_ : 0;
    }

    // A CSI to send instead of `seq`, if it must be rewritten; margins it sets are noted.
    template <class CursorOf>
    std::optional<std::string> rewriteCsi(std::string_view seq, CursorOf cursor) {
        const char final = seq.back();
        std::string_view params = seq.substr(2, seq.size() - 3);
        if (params == "?69" && (final == 'h' || final == 'l')) {
            leftRightMode_ = final == 'h';
            left_ = 0;
            right_ = columns_ - 1;
            return std::nullopt;
        }
        if (!params.empty() && (params[0] < '0' || params[0] > ';'))
            return std::nullopt;  // private or with intermediates: not ours
        int first = 0, second = 0;
        const size_t semicolon = params.find(';');
        const bool two = semicolon != std::string_view::npos;
        first = number(params.substr(0, semicolon));
        if (two)
            second = number(params.substr(semicolon + 1));
        if (final == 'r') {
            const int t = first == 0 ? 1 : first, b = !two || second == 0 ? rows_ : second;
            if (t < b) {
                top_ = t - 1;
                bottom_ = b - 1;
            }
            return std::nullopt;
        }
        if (final == 's' && leftRightMode_) {
            const int l = first == 0 ? 1 : first, r = !two || second == 0 ? columns_ : second;
            if (l < r) {
                left_ = l - 1;
                right_ = r - 1;
            }
            return std::nullopt;
        }
        const int n = first == 0 ? 1 : first;
        if (final == 'A' || final == 'B' || final == 'C' || final == 'D') {
            const Cursor at = cursor();
            Cursor to = at;
            if (final == 'A')
                to.row = std::max(at.row < top_ ? 0 : top_, at.row - n);
            if (final == 'B')
                to.row = std::min(at.row > bottom_ ? rows_ - 1 : bottom_, at.row + n);
            if (final == 'C')
                to.column = std::min(leftRightMode_ && at.column <= right_ ? right_ : columns_ - 1,
                                     at.column + n);
            if (final == 'D')
                to.column =
                    std::max(leftRightMode_ && at.column >= left_ ? left_ : 0, at.column - n);
            return cup(to.row, to.column);
        }
        if (!backgroundColourErase_ &&
            std::string_view("SXJKLMP@T").find(final) != std::string_view::npos)
            return "\x1b"
                   "7\x1b[0m" +
                   std::string(seq) +
                   "\x1b"
                   "8";
        return std::nullopt;
    }

    static int number(std::string_view digits) {
        int n = 0;
        for (char c : digits) {
            if (c < '0' || c > '9')
                return n;
            n = n * 10 + (c - '0');
        }
        return n;
    }

    int rows_, columns_;
    bool backgroundColourErase_;
    bool leftRightMode_ = false;
    bool wrapPending_ = false;
    int top_ = 0, bottom_ = 0, left_ = 0, right_ = 0;
    std::string held_;
};

}  // namespace testing_support
