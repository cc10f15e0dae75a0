#include "frontend/terminal_probe.h"

#include <cstdlib>

namespace frontend {

namespace {

constexpr char esc = '\x1b';
constexpr size_t none = std::string_view::npos;

// The first two hex digits of one component of an X colour text "rgb:R/G/B" (1 to 4 digits).
int componentByte(std::string_view c) {
    if (c.empty() || c.size() > 4)
        return -1;
    const std::string digits(c.substr(0, c.size() == 1 ? 1 : 2));
    char* end = nullptr;
    const long v = std::strtol(digits.c_str(), &end, 16);
    if (end != digits.c_str() + digits.size())
        return -1;
    return c.size() == 1 ? static_cast<int>(v * 17) : static_cast<int>(v);
}

// Whether an answer's colour is the test colour 12/34/56.
bool isTestColour(std::string_view text) {
    if (!text.starts_with("rgb:"))
        return false;
    text.remove_prefix(4);
    const size_t a = text.find('/'), b = text.find('/', a + 1);
    if (a == none || b == none)
        return false;
    return componentByte(text.substr(0, a)) == 0x12 &&
           componentByte(text.substr(a + 1, b - a - 1)) == 0x34 &&
           componentByte(text.substr(b + 1)) == 0x56;
}

// "ESC [ row ; column R", or a cell's size "ESC [ 6 ; height ; width t", which nothing else
// the probe hears looks like (a key with modifiers that also ends in R has "1;" first, and no
// key is expected while it waits).
bool isReport(std::string_view s) {
    size_t i = 2;
    while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == ';'))
        ++i;
    return i < s.size() ? (s[i] == 'R' || s[i] == 't') && i > 2 : true;
}

int number(std::string_view digits) {
    if (digits.empty() || digits.size() > 5)
        return 0;
    int n = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

}  // namespace

void ProbeReader::osc(std::string_view body) {
    // "1337;ReportCellSize=17.00;8.00;2.00": height, width, scale.
    if (body.starts_with("1337;ReportCellSize=")) {
        itermCellSize_ = true;
        return;
    }
    // "4;1;rgb:1212/3434/5656"; some terminals leave the slot number out.
    if (!body.starts_with("4;"))
        return;
    body.remove_prefix(2);
    const size_t colon = body.find("rgb:");
    if (colon == none)
        return;
    // The first answer is the slot as it was, the second the test colour read back.
    if (++colourAnswers_ == 1)
        slotBefore_ = std::string(body.substr(colon));
    else if (isTestColour(body.substr(colon)))
        paletteWorks_ = true;
}

// "62;4;22": the terminal's class, then what it offers.
void ProbeReader::primaryAttributes(std::string_view list) {
    while (!list.empty()) {
        const size_t semicolon = list.find(';');
        if (list.substr(0, semicolon) == "4")
            sixel_ = true;
        list = semicolon == none ? std::string_view{} : list.substr(semicolon + 1);
    }
}

void ProbeReader::apc(std::string_view body) {
    // "Gi=31;OK" to the query of one pixel; an error ("Gi=31;ENOTSUPPORTED:...") says no.
    if (body == "Gi=31;OK")
        kittyGraphics_ = true;
}

void ProbeReader::csi(std::string_view body) {
    if (body.starts_with("6;") && body.ends_with("t")) {
        const std::string_view size = body.substr(2, body.size() - 3);
        const size_t semicolon = size.find(';');
        if (semicolon != none) {
            cellHeight_ = number(size.substr(0, semicolon));
            cellWidth_ = number(size.substr(semicolon + 1));
            if (cellHeight_ == 0 || cellWidth_ == 0)
                cellHeight_ = cellWidth_ = 0;
        }
        return;
    }
    if (!body.starts_with("?")) {
        // The cursor's position, "row;columnR": column 4 after "x" and two repeats of it.
        const size_t semicolon = body.find(';');
        if (semicolon == none || !body.ends_with("R"))
            return;
        const bool repeated = body.substr(semicolon + 1, body.size() - semicolon - 2) == "4";
        (++cursorReports_ == 1 ? repeatWorks_ : repeatWideWorks_) = repeated;
        return;
    }
    if (body.ends_with("c")) {
        primaryAttributes(body.substr(1, body.size() - 2));
        done_ = true;
    } else if (body.starts_with("?69;") && body.ends_with("$y")) {
        // 1 set, 2 reset: the mode is known; 0 unknown, 4 permanently off.
        const char state = body.size() > 4 ? body[4] : '0';
        leftRightMargins_ = state == '1' || state == '2';
    }
}

size_t ProbeReader::answerAt(std::string_view s) {
    if (s.size() < 2)
        return 0;
    if (s[1] == ']') {
        for (size_t i = 2; i < s.size(); ++i) {
            if (s[i] == '\a') {
                osc(s.substr(2, i - 2));
                return i + 1;
            }
            if (s[i] == esc) {
                if (i + 1 >= s.size())
                    return 0;
                osc(s.substr(2, i - 2));
                return i + 2;  // ESC \ ends it
            }
        }
        return 0;
    }
    if (s[1] == '_') {
        for (size_t i = 2; i + 1 < s.size(); ++i) {
            if (s[i] == esc && s[i + 1] == '\\') {
                apc(s.substr(2, i - 2));
                return i + 2;
            }
        }
        return 0;
    }
    // Cut after ESC [, what comes next decides whether it is an answer.
    if (s[1] == '[' && s.size() == 2)
        return 0;
    if (s[1] == '[' && (s[2] == '?' || isReport(s))) {
        for (size_t i = 2; i < s.size(); ++i) {
            const auto c = static_cast<unsigned char>(s[i]);
            if (c >= 0x40 && c <= 0x7E) {
                csi(s.substr(2, i - 1));
                return i + 1;
            }
        }
        return 0;
    }
    return none;
}

void ProbeReader::feed(std::string_view bytes) {
    held_ += bytes;
    size_t at = 0;
    while (at < held_.size() && !done_) {
        if (held_[at] != esc) {
            other_ += held_[at++];
            continue;
        }
        const size_t n = answerAt(std::string_view(held_).substr(at));
        if (n == 0)
            break;  // the rest of an answer is still to come
        if (n == none) {
            other_ += held_[at++];
            continue;
        }
        at += n;
    }
    // What came after the end of the probe is input.
    if (done_) {
        other_ += held_.substr(at);
        held_.clear();
    } else {
        held_.erase(0, at);
    }
}

}  // namespace frontend
