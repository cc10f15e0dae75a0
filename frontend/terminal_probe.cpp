#include "frontend/terminal_probe.h"

#include <cstdlib>

namespace frontend {

namespace {

constexpr char esc = '\x1b';
constexpr size_t none = std::string_view::npos;
// A fence after each slot's question and one after the test colour's.
constexpr int fences = 17;
// Longer than any answer the probe asks for; a string that goes on is no answer.
constexpr size_t longestAnswer = 256;

bool isDigits(std::string_view s) {
    if (s.empty() || s.size() > 5)
        return false;
    for (const char c : s) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

int number(std::string_view digits) {
    if (!isDigits(digits))
        return 0;
    int n = 0;
    for (const char c : digits)
        n = n * 10 + (c - '0');
    return n;
}

// "a;b" of an answer such as "6;a;bt", both numbers above 0; nothing otherwise.
bool twoNumbers(std::string_view s, int& a, int& b) {
    const size_t semicolon = s.find(';');
    if (semicolon == none)
        return false;
    a = number(s.substr(0, semicolon));
    b = number(s.substr(semicolon + 1));
    return a > 0 && b > 0;
}

// "ESC [ row ; column R", or a size "ESC [ 4|6|8 ; height ; width t", which nothing else the
// probe hears looks like (a key with modifiers that also ends in R has "1;" first, and no key
// is expected while it waits).
bool isReport(std::string_view s) {
    size_t i = 2;
    while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == ';'))
        ++i;
    return i < s.size() ? (s[i] == 'R' || s[i] == 't') && i > 2 : true;
}

// Whether a colour read back is the test colour, give or take what a terminal that keeps
// fewer bits a component loses.
bool isTestColour(const SlotColour& c) {
    static constexpr int wanted[3] = {0x12, 0x34, 0x56};
    for (int i = 0; i < 3; ++i) {
        if (std::abs(c.byte(i) - wanted[i]) > 4)
            return false;
    }
    return true;
}

}  // namespace

namespace {

std::string slotQuestions() {
    std::string q;
    for (int slot = 0; slot < 16; ++slot)
        q += "\x1b]4;" + std::to_string(slot) + ";?\a\x1b[6n";
    return q;
}

}  // namespace

std::string slotsQuery() {
    return slotQuestions() + "\x1b[6n\x1b[c";
}

std::string firstProbeRound() {
    std::string q = slotQuestions();
    q += "\x1b]4;" + std::to_string(testSlot) + ";" + std::string(testColour) + "\a";
    q += "\x1b]4;" + std::to_string(testSlot) + ";?\a\x1b[6n";
    q += "\x1b[?69$p\x1b[>0q";
    q += "\rx\x1b[2b\x1b[6n\r\xe2\x94\x80\x1b[2b\x1b[6n";
    q += "\x1b]1337;ReportCellSize\a\x1b[16t\x1b[14t";
    q += "\r\x1b[K\x1b[c";
    return q;
}

bool ProbeReader::fencesWork() const {
    return cursorReports_ >= fences;
}

std::array<std::optional<SlotColour>, 16> ProbeReader::slotsBefore() const {
    std::array<std::optional<SlotColour>, 16> slots;
    for (const ColourAnswer& a : colours_) {
        int slot = a.slot;
        if (fencesWork()) {
            // The fences say which question an answer is for; one after the 16th is the test.
            if (a.fence >= 16)
                continue;
            if (slot < 0)
                slot = a.fence;
        }
        // Without fences only a numbered answer says its slot, and the first for a slot is
        // what it held.
        if (slot < 0 || slot > 15 || slots[slot])
            continue;
        slots[slot] = a.colour;
    }
    return slots;
}

bool ProbeReader::paletteWorks() const {
    bool seenBefore = false;
    for (const ColourAnswer& a : colours_) {
        if (fencesWork()) {
            if (a.fence == 16 && isTestColour(a.colour))
                return true;
        } else if (a.slot == testSlot) {
            // The second answer for the test slot is the test colour read back.
            if (seenBefore && isTestColour(a.colour))
                return true;
            seenBefore = true;
        }
    }
    return false;
}

void ProbeReader::osc(std::string_view body) {
    // "1337;ReportCellSize=17.00;8.00;2.00": height, width, scale.
    if (body.starts_with("1337;ReportCellSize=")) {
        itermCellSize_ = true;
        return;
    }
    // "4;1;rgb:1212/3434/5656"; tmux leaves the slot number out.
    if (!body.starts_with("4;"))
        return;
    body.remove_prefix(2);
    int slot = -1;
    if (!body.starts_with("rgb:")) {
        const size_t semicolon = body.find(';');
        if (semicolon == none || !isDigits(body.substr(0, semicolon)))
            return;
        slot = number(body.substr(0, semicolon));
        body.remove_prefix(semicolon + 1);
    }
    if (const auto colour = SlotColour::parse(body))
        colours_.push_back({cursorReports_, slot, *colour});
}

void ProbeReader::dcs(std::string_view body) {
    // ">|XTerm(379)": the name and version.
    if (body.starts_with(">|")) {
        for (const char c : body.substr(2)) {
            // Only what prints: the name is looked at, and said in --help.
            if (c < 0x20 || c > 0x7e)
                return;
        }
        version_ = std::string(body.substr(2));
    }
}

// "62;4;22": the terminal's class, then what it offers.
void ProbeReader::primaryAttributes(std::string_view list) {
    attributes_ = std::string(list);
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

// The fences first, then the cursor after "x" and two repeats of it (column 4 if repeated),
// then after a wide character and two repeats.
void ProbeReader::cursorReport(std::string_view body) {
    const int index = cursorReports_++;
    if (index < fences)
        return;
    const size_t semicolon = body.find(';');
    const bool repeated = body.substr(semicolon + 1, body.size() - semicolon - 2) == "4";
    if (index == fences)
        repeatWorks_ = repeated;
    else if (index == fences + 1)
        repeatWideWorks_ = repeated;
}

void ProbeReader::csi(std::string_view body) {
    int a = 0, b = 0;
    if (body.ends_with("t") && body.size() > 2 && body[1] == ';') {
        const std::string_view size = body.substr(2, body.size() - 3);
        if (body[0] == '6' && twoNumbers(size, a, b)) {
            cellHeight_ = a;
            cellWidth_ = b;
        } else if (body[0] == '4' && twoNumbers(size, a, b)) {
            areaHeight_ = a;
            areaWidth_ = b;
        }
        return;
    }
    if (!body.starts_with("?")) {
        if (body.ends_with("R") && body.find(';') != none)
            cursorReport(body);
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

// A string runs from its introducer to BEL (for OSC) or ST. As in a terminal's parser, CAN
// and SUB cancel it, and an ESC that does not begin ST ends it unfinished and begins what
// follows.
template <typename Take>
size_t ProbeReader::stringAt(std::string_view s, Take take) {
    const bool bellEnds = s[1] == ']';
    for (size_t i = 2; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '\a' && bellEnds) {
            take(s.substr(2, i - 2));
            return i + 1;
        }
        if (c == '\x18' || c == '\x1a')
            return i + 1;  // cancelled: nothing of it is an answer or a key
        if (c == esc) {
            if (i + 1 >= s.size())
                return 0;
            if (s[i + 1] == '\\') {
                take(s.substr(2, i - 2));
                return i + 2;
            }
            return i;  // broken off; the ESC begins the next sequence
        }
        if (i > longestAnswer) {
            // No answer is this long: the rest of it is dropped as it comes.
            skipping_ = bellEnds ? Skipping::UntilBellOrSt : Skipping::UntilSt;
            return i;
        }
    }
    return 0;
}

size_t ProbeReader::skipped(std::string_view s) {
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if ((c == '\a' && skipping_ == Skipping::UntilBellOrSt) || c == '\x18' || c == '\x1a') {
            skipping_ = Skipping::No;
            return i + 1;
        }
        if (c == esc) {
            // ST ends it; any other ESC begins what follows.
            if (i + 1 >= s.size())
                return i;
            skipping_ = Skipping::No;
            return s[i + 1] == '\\' ? i + 2 : i;
        }
    }
    return s.size();
}

size_t ProbeReader::csiAt(std::string_view s) {
    for (size_t i = 2; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x40 && c <= 0x7E) {
            csi(s.substr(2, i - 1));
            return i + 1;
        }
        if (c < 0x20 || c > 0x7e || i > longestAnswer)
            return none;  // no answer: what came is input
    }
    return 0;
}

size_t ProbeReader::answerAt(std::string_view s) {
    if (s.size() < 2)
        return 0;
    switch (s[1]) {
        case ']':
            return stringAt(s, [this](std::string_view body) { osc(body); });
        case 'P':
            return stringAt(s, [this](std::string_view body) { dcs(body); });
        case '_':
            return stringAt(s, [this](std::string_view body) { apc(body); });
        case '[':
            // Cut after ESC [, what comes next decides whether it is an answer.
            if (s.size() == 2)
                return 0;
            if (s[2] == '?' || isReport(s))
                return csiAt(s);
            return none;
        default:
            return none;
    }
}

void ProbeReader::feed(std::string_view bytes) {
    held_ += bytes;
    size_t at = 0;
    while (at < held_.size() && !done_) {
        if (skipping_ != Skipping::No) {
            const size_t n = skipped(std::string_view(held_).substr(at));
            at += n;
            if (skipping_ != Skipping::No)
                break;  // its end is still to come
            continue;
        }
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
        ++answers_;
        at += n;
    }
    // What came after the end of the round is input.
    if (done_) {
        other_ += held_.substr(at);
        held_.clear();
    } else {
        held_.erase(0, at);
    }
}

}  // namespace frontend
