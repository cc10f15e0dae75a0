// What a full-screen program sends to its terminal. This is the terminal end of a
// pseudo-terminal of 80x25: it reads everything the program writes, timing every read, shows
// it on a libvterm screen, answers the questions a terminal gets as the chosen terminal would,
// and types keys the way that terminal encodes them.
//
//   wire_bench self-check
//   wire_bench [options] view  -- COMMAND [ARGS...]
//       waits until the program's view is ready, then presses Down --lines times, goes to the
//       top (--top-key) and presses PgDn --pages times; bytes and timing of every key
//   wire_bench [options] start -- COMMAND [ARGS...]
//       reads the program's start until its output has been quiet for a second; the bytes in
//       all, and those from the burst in which a character first shows in --mark-rows on
//
// Options:
//   --profile xterm|plain   the terminal (default xterm). Both answer DA1. xterm also keeps
//                           16 colour slots that OSC 4 sets and asks for and OSC 104 resets,
//                           and reports left/right margin mode (69) to DECRQM.
//   --throttle BYTES_PER_S  read at most this many bytes a second, in small pieces
//   --ready-text TEXT       view: ready once row 1 shows TEXT (else once anything shows)
//   --top-key KEY           view: ctrl-pgup or one character (default ctrl-pgup)
//   --lines N, --pages N    view: how many Down and PgDn keys (default 100 and 10)
//   --mark-rows A-B         start: the rows, 1-based, whose first character marks the end
//                           part of the output (default 2-23)
//   --screen-out FILE       the last screen, one cell a line: characters, colours, attributes
//
//   wire_bench [options] first -- COMMAND [ARGS...]
//       reads until --ready-text shows on any row and the output has been quiet for 300 ms
//       (within 10 minutes), then ends the program with SIGTERM: the time to the read that
//       brought the text (first_text_ms), to the last byte of that first screen
//       (first_screen_ms) and the program's peak resident memory (peak_rss_kib), all from
//       this one run
//
// The figures come out as name=value lines on standard output.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr int columns = 80, rows = 25;

// Silence this long ends a burst of output: a frame.
constexpr int64_t burstGapUs = 5'000;
// Silence this long after a key's frame before the next key, so that each key gets frames of
// its own and a second burst the same key causes still counts for it.
constexpr int64_t settleUs = 30'000;
// A key that nothing answers within this time made no output.
constexpr int64_t keyAnswerUs = 1'000'000;
constexpr int64_t readyQuietUs = 300'000;
constexpr int64_t endQuietUs = 1'000'000;
constexpr int64_t readyLimitUs = 30'000'000;
constexpr int64_t idleUs = 3'000'000;
constexpr int64_t startLimitUs = 180'000'000;
// A throttled reader takes this much at a time and sleeps between reads.
constexpr size_t throttledPiece = 256;

int64_t nowUs() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void sleepUs(int64_t us) {
    if (us <= 0)
        return;
    const timespec t{static_cast<time_t>(us / 1'000'000), static_cast<long>(us % 1'000'000) * 1000};
    nanosleep(&t, nullptr);
}

void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd p{fd, POLLOUT, 0};
            poll(&p, 1, 100);
            continue;
        }
        if (n <= 0)
            return;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// xterm's own 16 colours: what the slots hold at start and after OSC 104.
constexpr std::array<Rgb, 16> defaultSlots{{{0, 0, 0},
                                            {205, 0, 0},
                                            {0, 205, 0},
                                            {205, 205, 0},
                                            {0, 0, 238},
                                            {205, 0, 205},
                                            {0, 205, 205},
                                            {229, 229, 229},
                                            {127, 127, 127},
                                            {255, 0, 0},
                                            {0, 255, 0},
                                            {255, 255, 0},
                                            {92, 92, 255},
                                            {255, 0, 255},
                                            {0, 255, 255},
                                            {255, 255, 255}}};

enum class Profile { Xterm, Plain };

// A cell as the terminal shows it, its colours looked up in the slots as they are now.
struct Cell {
    std::array<uint32_t, VTERM_MAX_CHARS_PER_CELL> chars{};
    Rgb fg, bg;
    // Bit 0 bold, 1 underline, 2 italic, 3 blink, 4 reverse, 5 strike.
    uint8_t attrs = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
};
using Screen = std::vector<Cell>;

bool inkless(uint32_t ch) {
    return ch == 0 || ch == ' ' || ch == 0xA0;
}

// What the eye sees of a cell: the foreground only where there is a glyph to show it.
Cell visibleLook(Cell c) {
    if (c.attrs & 16)
        std::swap(c.fg, c.bg);
    if (inkless(c.chars[0]))
        c = Cell{{}, {}, c.bg, 0};
    c.attrs &= 8 | 2 | 32;  // blink, underline and strike change the look; bold here does not
    return c;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// One component of 1 to 4 hex digits, scaled to 8 bits as xterm does.
std::optional<uint8_t> component(std::string_view digits) {
    if (digits.empty() || digits.size() > 4)
        return std::nullopt;
    unsigned v = 0;
    for (char c : digits) {
        const int d = hexDigit(c);
        if (d < 0)
            return std::nullopt;
        v = v * 16 + static_cast<unsigned>(d);
    }
    const unsigned max = (1u << (4 * digits.size())) - 1;
    return static_cast<uint8_t>((v * 255 + max / 2) / max);
}

// A colour as OSC 4 gives it: rgb:R/G/B or #RRGGBB.
std::optional<Rgb> parseColour(std::string_view text) {
    std::optional<uint8_t> r, g, b;
    if (text.starts_with("rgb:")) {
        text.remove_prefix(4);
        const size_t s1 = text.find('/');
        const size_t s2 = s1 == text.npos ? text.npos : text.find('/', s1 + 1);
        if (s2 == text.npos)
            return std::nullopt;
        r = component(text.substr(0, s1));
        g = component(text.substr(s1 + 1, s2 - s1 - 1));
        b = component(text.substr(s2 + 1));
    } else if (text.size() == 7 && text[0] == '#') {
        r = component(text.substr(1, 2));
        g = component(text.substr(3, 2));
        b = component(text.substr(5, 2));
    }
    if (!r || !g || !b)
        return std::nullopt;
    return Rgb{*r, *g, *b};
}

std::optional<int> slotNumber(std::string_view s) {
    if (s.empty() || s.size() > 3)
        return std::nullopt;
    int n = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n < 16 ? std::optional<int>(n) : std::nullopt;
}

// Cuts the text before the next ';' off s.
std::string_view nextField(std::string_view& s) {
    const size_t semi = s.find(';');
    const std::string_view field = s.substr(0, semi);
    s = semi == s.npos ? std::string_view() : s.substr(semi + 1);
    return field;
}

// How many bytes at the end of `s` begin a UTF-8 character that is not all there.
size_t incompleteUtf8Tail(std::string_view s) {
    for (size_t back = 1; back <= std::min<size_t>(3, s.size()); ++back) {
        const auto c = static_cast<unsigned char>(s[s.size() - back]);
        if (c < 0x80)
            return 0;
        if (c >= 0xC0) {
            const size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            return length > back ? back : 0;
        }
    }
    return 0;
}

// The screen, the answers and the keyboard of one terminal. libvterm draws; the questions
// and the colour slots are read here, in a pass of our own over the same bytes, because reads
// cut sequences anywhere and this libvterm hands on only the last piece of an OSC string that
// came in two writes (and a length of -1 when the cut falls inside its ST).
class Terminal {
  public:
    Terminal(Profile profile, int answerFd) : profile_(profile), answerFd_(answerFd) {
        vt_ = vterm_new(rows, columns);
        vterm_set_utf8(vt_, 1);
        vterm_output_set_callback(vt_, &Terminal::onOutput, this);
        state_ = vterm_obtain_state(vt_);
        screen_ = vterm_obtain_screen(vt_);
        static const VTermScreenCallbacks callbacks{
            &Terminal::onDamage, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
        vterm_screen_set_callbacks(screen_, &callbacks, this);
        vterm_screen_set_damage_merge(screen_, VTERM_DAMAGE_CELL);
        vterm_screen_reset(screen_, 1);
        applySlots();
    }
    ~Terminal() { vterm_free(vt_); }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    void feed(std::string_view input) {
        // This libvterm draws wrongly after a character whose UTF-8 came in two writes (the
        // cells after it take the character before): a read's last character is held back
        // until the rest of it comes.
        held_ += input;
        const size_t whole = held_.size() - incompleteUtf8Tail(held_);
        const std::string bytesHeld = held_.substr(0, whole);
        held_.erase(0, whole);
        const std::string_view bytes = bytesHeld;
        size_t fed = 0;
        for (size_t i = 0; i < bytes.size(); ++i) {
            scan(static_cast<unsigned char>(bytes[i]));
            if (slotsChanged_ || positionAsked_) {
                // The cells drawn so far see the slots as they were; the cursor's position is
                // where the bytes before the question left it.
                vterm_input_write(vt_, bytes.data() + fed, i + 1 - fed);
                fed = i + 1;
                if (slotsChanged_)
                    applySlots();
                if (positionAsked_)
                    answerPosition();
            }
        }
        vterm_input_write(vt_, bytes.data() + fed, bytes.size() - fed);
    }

    // What the terminal sends for a key, in the cursor key mode the program has set.
    std::string key(VTermKey k, VTermModifier mod) {
        typed_.clear();
        typing_ = true;
        vterm_keyboard_key(vt_, k, mod);
        typing_ = false;
        return typed_;
    }
    std::string character(uint32_t c) {
        typed_.clear();
        typing_ = true;
        vterm_keyboard_unichar(vt_, c, VTERM_MOD_NONE);
        typing_ = false;
        return typed_;
    }

    std::string rowText(int row) const {
        char text[columns * 4 + 1] = {};
        const VTermRect rect{row, row + 1, 0, columns};
        const size_t n = vterm_screen_get_text(screen_, text, sizeof text - 1, rect);
        return std::string(text, n);
    }

    bool anyCharacterIn(int firstRow, int lastRow) const {
        for (int row = firstRow; row <= lastRow; ++row) {
            for (int column = 0; column < columns; ++column) {
                VTermScreenCell cell;
                vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
                if (!inkless(cell.chars[0]))
                    return true;
            }
        }
        return false;
    }

    Screen screen() const {
        Screen s(static_cast<size_t>(columns * rows));
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                VTermScreenCell cell;
                vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
                Cell& c = s[static_cast<size_t>(row * columns + column)];
                std::copy(std::begin(cell.chars), std::end(cell.chars), c.chars.begin());
                c.fg = rgbOf(cell.fg);
                c.bg = rgbOf(cell.bg);
                c.attrs = static_cast<uint8_t>(cell.attrs.bold | (cell.attrs.underline != 0) << 1 |
                                               cell.attrs.italic << 2 | cell.attrs.blink << 3 |
                                               cell.attrs.reverse << 4 | cell.attrs.strike << 5);
            }
        }
        return s;
    }

    // Cells written to (or erased, or scrolled) since the last call.
    int takeDrawnCells() {
        const int n = static_cast<int>(std::count(drawn_.begin(), drawn_.end(), true));
        drawn_.fill(false);
        return n;
    }

    Rgb slot(int i) const { return slots_[static_cast<size_t>(i)]; }

    // The questions and palette commands the program sent, and what became of them.
    std::string requests() const {
        std::string out;
        for (const auto& [what, count] : requests_)
            out += (out.empty() ? "" : ", ") + what + " x" + std::to_string(count);
        return out.empty() ? "none" : out;
    }

  private:
    enum class Scan { Ground, Escape, Csi, Osc, OscEscape, String, StringEscape };
    static constexpr size_t maxCsi = 64, maxOsc = 16384;

    static void onOutput(const char* s, size_t len, void* user) {
        // libvterm's own answers go nowhere: the profile answers instead.
        auto* t = static_cast<Terminal*>(user);
        if (t->typing_)
            t->typed_.append(s, len);
    }
    static int onDamage(VTermRect r, void* user) {
        auto* t = static_cast<Terminal*>(user);
        for (int row = std::max(r.start_row, 0); row < std::min(r.end_row, rows); ++row) {
            for (int column = std::max(r.start_col, 0); column < std::min(r.end_col, columns);
                 ++column)
                t->drawn_[static_cast<size_t>(row * columns + column)] = true;
        }
        return 1;
    }

    Rgb rgbOf(VTermColor c) const {
        vterm_state_convert_color_to_rgb(state_, &c);
        return Rgb{c.rgb.red, c.rgb.green, c.rgb.blue};
    }

    void applySlots() {
        for (int i = 0; i < 16; ++i) {
            VTermColor c;
            vterm_color_rgb(&c, slots_[static_cast<size_t>(i)].r, slots_[static_cast<size_t>(i)].g,
                            slots_[static_cast<size_t>(i)].b);
            vterm_state_set_palette_color(state_, i, &c);
        }
        slotsChanged_ = false;
    }

    void answer(std::string_view bytes) { writeAll(answerFd_, bytes); }
    void answerPosition() {
        positionAsked_ = false;
        VTermPos p{};
        vterm_state_get_cursorpos(state_, &p);
        answer("\x1b[" + std::to_string(p.row + 1) + ";" + std::to_string(p.col + 1) + "R");
    }
    void note(const std::string& what) { ++requests_[what]; }

    void scan(unsigned char b) {
        if (b == 0x18 || b == 0x1a) {  // CAN and SUB cancel a sequence
            scan_ = Scan::Ground;
            return;
        }
        switch (scan_) {
            case Scan::Ground:
                if (b == 0x1b)
                    enterEscape();
                break;
            case Scan::Escape:
                if (b == 0x1b) {
                    enterEscape();
                } else if (b < 0x20) {
                    // a control inside an escape is carried out and changes nothing here
                } else if (b < 0x30) {
                    escapeIntermediate_ = true;
                } else if (escapeIntermediate_) {
                    scan_ = Scan::Ground;
                } else if (b == '[' || b == ']') {
                    scan_ = b == '[' ? Scan::Csi : Scan::Osc;
                    sequence_.clear();
                } else if (b == 'P' || b == 'X' || b == '^' || b == '_') {
                    scan_ = Scan::String;
                } else {
                    scan_ = Scan::Ground;
                }
                break;
            case Scan::Csi:
                if (b == 0x1b) {
                    enterEscape();
                } else if (b >= 0x20 && b < 0x40) {
                    if (sequence_.size() < maxCsi)
                        sequence_ += static_cast<char>(b);
                } else if (b >= 0x40 && b < 0x7f) {
                    if (sequence_.size() < maxCsi)
                        csi(sequence_, static_cast<char>(b));
                    scan_ = Scan::Ground;
                }
                break;
            case Scan::Osc:
                if (b == 0x07) {
                    osc(sequence_, "\a");
                    scan_ = Scan::Ground;
                } else if (b == 0x1b) {
                    scan_ = Scan::OscEscape;
                } else if (sequence_.size() < maxOsc) {
                    sequence_ += static_cast<char>(b);
                }
                break;
            case Scan::OscEscape:
                if (b == '\\') {
                    osc(sequence_, "\x1b\\");
                    scan_ = Scan::Ground;
                } else {
                    // An escape that is not ST ends the string unfinished and starts anew.
                    enterEscape();
                    scan(b);
                }
                break;
            case Scan::String:
                if (b == 0x1b)
                    scan_ = Scan::StringEscape;
                break;
            case Scan::StringEscape:
                if (b == '\\') {
                    scan_ = Scan::Ground;
                } else {
                    enterEscape();
                    scan(b);
                }
                break;
        }
    }

    void enterEscape() {
        scan_ = Scan::Escape;
        escapeIntermediate_ = false;
    }

    void csi(std::string_view s, char final) {
        char leader = 0;
        if (!s.empty() && s[0] >= 0x3c && s[0] <= 0x3f) {
            leader = s[0];
            s.remove_prefix(1);
        }
        const size_t split = std::min(s.size(), s.find_first_of(" !\"#$%&'()*+,-./"));
        const std::string_view params = s.substr(0, split), intermediates = s.substr(split);
        const bool xterm = profile_ == Profile::Xterm;
        if (final == 'c' && leader == 0 && intermediates.empty() &&
            (params.empty() || params == "0")) {
            answer("\x1b[?62;22c");
            note("DA1 (answered)");
        } else if (final == 'p' && leader == '?' && intermediates == "$") {
            if (xterm && params == "69") {
                answer(leftRightMarginMode_ ? "\x1b[?69;1$y" : "\x1b[?69;2$y");
                note("DECRQM ?69 (answered)");
            } else {
                note("DECRQM ?" + std::string(params) + " (unanswered)");
            }
        } else if ((final == 'h' || final == 'l') && leader == '?' && intermediates.empty()) {
            std::string_view list = params;
            while (!list.empty()) {
                if (nextField(list) == "69")
                    leftRightMarginMode_ = final == 'h';
            }
        } else if (final == 'n' && leader == 0 && params == "6") {
            // Every terminal reports where its cursor is.
            positionAsked_ = true;
            note("CPR (answered)");
        } else if (final == 'n' || (final == 'c' && leader != 0) ||
                   (final == 'q' && leader == '>')) {
            // Other questions, noted so that one left unanswered shows in the report.
            note(std::string("CSI ") + (leader ? std::string(1, leader) : "") +
                 std::string(params) + std::string(intermediates) + final + " (unanswered)");
        }
    }

    void osc(std::string_view s, std::string_view terminator) {
        const std::string_view command = nextField(s);
        const bool xterm = profile_ == Profile::Xterm;
        if (command == "4") {
            while (!s.empty()) {
                const std::optional<int> n = slotNumber(nextField(s));
                const std::string_view colour = nextField(s);
                if (colour == "?") {
                    if (xterm && n) {
                        const Rgb c = slots_[static_cast<size_t>(*n)];
                        char reply[64];
                        std::snprintf(reply, sizeof reply, "\x1b]4;%d;rgb:%04x/%04x/%04x", *n,
                                      c.r * 257u, c.g * 257u, c.b * 257u);
                        answer(std::string(reply) + std::string(terminator));
                    }
                    note(xterm && n ? "OSC 4 query (answered)" : "OSC 4 query (unanswered)");
                    continue;
                }
                const std::optional<Rgb> c = parseColour(colour);
                if (xterm && n && c) {
                    slots_[static_cast<size_t>(*n)] = *c;
                    slotsChanged_ = true;
                }
                note(!xterm   ? "OSC 4 set (ignored)"
                     : n && c ? "OSC 4 set (taken)"
                              : "OSC 4 set (unreadable, ignored)");
            }
        } else if (command == "104") {
            if (xterm) {
                if (s.empty())
                    slots_ = defaultSlots;
                while (!s.empty()) {
                    if (const std::optional<int> n = slotNumber(nextField(s)))
                        slots_[static_cast<size_t>(*n)] = defaultSlots[static_cast<size_t>(*n)];
                }
                slotsChanged_ = true;
            }
            note(xterm ? "OSC 104 (taken)" : "OSC 104 (ignored)");
        }
    }

    Profile profile_;
    int answerFd_;
    VTerm* vt_ = nullptr;
    VTermState* state_ = nullptr;
    VTermScreen* screen_ = nullptr;
    std::array<Rgb, 16> slots_ = defaultSlots;
    bool slotsChanged_ = false;
    bool positionAsked_ = false;
    bool leftRightMarginMode_ = false;
    Scan scan_ = Scan::Ground;
    bool escapeIntermediate_ = false;
    std::string sequence_;
    bool typing_ = false;
    std::string typed_;
    std::array<bool, columns * rows> drawn_{};
    std::map<std::string, int> requests_;
    std::string held_;
};

// A program in the pseudo-terminal, and the reading of its output.
class Run {
  public:
    // One read: when it ended and how many bytes it took.
    struct Piece {
        int64_t us;
        size_t bytes;
    };
    // Output between two silences of burstGapUs, and what it did to the screen.
    struct Burst {
        size_t firstPiece = 0;
        int cellsDrawn = 0, cellsChanged = 0;
    };

    Run(Profile profile, char** command, int64_t throttleBytesPerSecond)
        : throttle_(throttleBytesPerSecond) {
        winsize size{};
        size.ws_col = columns;
        size.ws_row = rows;
        pid_ = forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ < 0) {
            std::perror("wire_bench: forkpty");
            std::exit(2);
        }
        if (pid_ == 0) {
            setenv("TERM", "xterm-256color", 1);
            setenv("COLORTERM", "truecolor", 1);
            setenv("LANG", "C.UTF-8", 1);
            setenv("LC_ALL", "C.UTF-8", 1);
            execvp(command[0], command);
            std::perror("wire_bench: exec");
            _exit(127);
        }
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        terminal_.emplace(profile, master_);
        startUs_ = lastByteUs_ = nowUs();
        lookBefore_ = terminal_->screen();
    }

    ~Run() { end(); }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    Terminal& terminal() { return *terminal_; }
    const std::vector<Piece>& pieces() const { return pieces_; }
    const std::vector<Burst>& bursts() const { return bursts_; }
    size_t totalBytes() const { return totalBytes_; }
    int64_t startUs() const { return startUs_; }
    int64_t lastByteUs() const { return lastByteUs_; }
    bool throttled() const { return throttle_ > 0; }
    // The peak resident memory of the program, once it has ended; 0 before.
    long peakRssKiB() const { return peakRssKiB_; }

    void type(std::string_view bytes) { writeAll(master_, bytes); }

    // Waits for output until untilUs and reads one piece of it; false when none came.
    bool readOnce(int64_t untilUs) {
        if (ended_)
            return false;
        if (throttled() && nextReadUs_ > nowUs()) {
            // A slow reader does not look before its time.
            sleepUs(std::min(nextReadUs_, untilUs) - nowUs());
            if (nextReadUs_ > untilUs)
                return false;
        }
        const int64_t waitUs = std::max<int64_t>(untilUs - nowUs(), 0);
        const timespec timeout{static_cast<time_t>(waitUs / 1'000'000),
                               static_cast<long>(waitUs % 1'000'000) * 1000};
        pollfd p{master_, POLLIN, 0};
        if (ppoll(&p, 1, &timeout, nullptr) <= 0)
            return false;
        char buffer[65536];
        const size_t want = throttled() ? throttledPiece : sizeof buffer;
        const ssize_t n = ::read(master_, buffer, want);
        if (n <= 0) {
            if (n == 0 || (errno != EAGAIN && errno != EINTR))
                ended_ = true;  // the program closed the terminal (EIO)
            return false;
        }
        const int64_t t = nowUs();
        if (t - lastByteUs_ >= burstGapUs || bursts_.empty())
            startBurst();
        pieces_.push_back({t, static_cast<size_t>(n)});
        totalBytes_ += static_cast<size_t>(n);
        lastByteUs_ = t;
        if (throttled())
            nextReadUs_ = t + n * 1'000'000 / throttle_;
        terminal_->feed(std::string_view(buffer, static_cast<size_t>(n)));
        return true;
    }

    // Reads until `ready` holds and the output has been quiet for quietUs; false when that
    // does not happen within limitUs.
    bool settle(const std::function<bool()>& ready, int64_t quietUs, int64_t limitUs) {
        const int64_t limit = nowUs() + limitUs;
        for (;;) {
            const bool isReady = ready();
            const int64_t now = nowUs();
            if (isReady && (now - lastByteUs_ >= quietUs || ended_))
                return true;
            if (now >= limit || ended_)
                return false;
            readOnce(std::min(limit, isReady ? lastByteUs_ + quietUs : now + 100'000));
        }
    }

    struct KeyResult {
        size_t bytes = 0;
        std::optional<int64_t> latencyUs;  // to the last byte of the key's first burst
    };
    KeyResult press(std::string_view key) {
        const size_t before = totalBytes_;
        const int64_t sent = nowUs();
        type(key);
        KeyResult r;
        while (totalBytes_ == before && nowUs() < sent + keyAnswerUs && !ended_)
            readOnce(sent + keyAnswerUs);
        if (totalBytes_ > before) {
            while (readOnce(lastByteUs_ + burstGapUs)) {
            }
            r.latencyUs = lastByteUs_ - sent;
            // A pause of its own before the next key, as a typist's keys come at any moment:
            // a fixed pause would fall into the same phase of the program's own loop each time.
            settle([] { return true; }, settleUs + jitterUs(), keyAnswerUs);
        }
        r.bytes = totalBytes_ - before;
        return r;
    }

    // Closes the last burst: call when the output is over.
    void finishBursts() {
        if (!bursts_.empty() && !burstClosed_)
            closeBurst();
    }

    // Asks the program to end (a key, then SIGTERM, then SIGKILL), reading what it writes
    // meanwhile so that it never blocks on a full terminal.
    void end(std::string_view key = {}) {
        if (pid_ <= 0)
            return;
        if (!key.empty())
            type(key);
        const int signals[] = {0, SIGTERM, SIGKILL};
        for (int sig : signals) {
            if (sig != 0)
                kill(pid_, sig);
            const int64_t limit = nowUs() + 3'000'000;
            while (nowUs() < limit) {
                int status = 0;
                rusage usage{};
                if (wait4(pid_, &status, WNOHANG, &usage) == pid_) {
                    peakRssKiB_ = usage.ru_maxrss;
                    pid_ = 0;
                    close(master_);
                    return;
                }
                if (!readOnce(std::min(limit, nowUs() + 20'000)))
                    sleepUs(ended_ ? 10'000 : 0);
            }
        }
    }

    // Ends the program at once, whatever it is waiting for.
    void terminate() {
        if (pid_ > 0)
            kill(pid_, SIGTERM);
        end();
    }

  private:
    // 0 to 50 ms, the same series in every run.
    int64_t jitterUs() {
        jitter_ = jitter_ * 6364136223846793005u + 1442695040888963407u;
        return static_cast<int64_t>((jitter_ >> 33) % 50'000);
    }

    void startBurst() {
        if (!bursts_.empty() && !burstClosed_)
            closeBurst();
        bursts_.push_back({pieces_.size(), 0, 0});
        burstClosed_ = false;
    }
    void closeBurst() {
        const Screen now = terminal_->screen();
        Burst& b = bursts_.back();
        b.cellsDrawn = terminal_->takeDrawnCells();
        for (size_t i = 0; i < now.size(); ++i)
            b.cellsChanged += !(visibleLook(now[i]) == visibleLook(lookBefore_[i]));
        lookBefore_ = now;
        burstClosed_ = true;
    }

    int64_t throttle_;
    pid_t pid_ = -1;
    int master_ = -1;
    std::optional<Terminal> terminal_;
    std::vector<Piece> pieces_;
    std::vector<Burst> bursts_;
    bool burstClosed_ = true;
    Screen lookBefore_;
    size_t totalBytes_ = 0;
    int64_t startUs_ = 0, lastByteUs_ = 0, nextReadUs_ = 0;
    bool ended_ = false;
    long peakRssKiB_ = 0;
    uint64_t jitter_ = 1;
};

struct Options {
    Profile profile = Profile::Xterm;
    int64_t throttle = 0;
    std::string readyText;
    std::string topKey = "ctrl-pgup";
    int lines = 100, pages = 10;
    int markFirst = 2, markLast = 23;
    std::string screenOut;
    std::string mode;
    char** command = nullptr;
};

[[noreturn]] void usage(const char* why) {
    std::fprintf(stderr,
                 "wire_bench: %s\nusage: wire_bench self-check\n"
                 "       wire_bench [--profile xterm|plain] [--throttle BYTES_PER_S] "
                 "[--ready-text TEXT] [--top-key ctrl-pgup|CHAR] [--lines N] [--pages N] "
                 "[--mark-rows A-B] [--screen-out FILE] view|start|first -- COMMAND [ARGS...]\n",
                 why);
    std::exit(2);
}

void writeScreen(const std::string& path, const Screen& screen) {
    FILE* f = std::fopen(path.c_str(), "w");
    if (f == nullptr) {
        std::perror(path.c_str());
        std::exit(2);
    }
    for (size_t i = 0; i < screen.size(); ++i) {
        const Cell& c = screen[i];
        std::fprintf(f, "%zu %zu", i / columns + 1, i % columns + 1);
        for (size_t k = 0; k < c.chars.size() && (k == 0 || c.chars[k] != 0); ++k)
            std::fprintf(f, "%sU+%04X", k == 0 ? " " : "+", c.chars[k]);
        std::fprintf(f, " fg=%02x%02x%02x bg=%02x%02x%02x attrs=%u\n", c.fg.r, c.fg.g, c.fg.b,
                     c.bg.r, c.bg.g, c.bg.b, c.attrs);
    }
    std::fclose(f);
}

void showScreen(Terminal& t) {
    std::fprintf(stderr, "--- the terminal shows:\n");
    for (int row = 0; row < rows; ++row)
        std::fprintf(stderr, "%s\n", t.rowText(row).c_str());
}

int64_t percentile(std::vector<int64_t> v, int percent) {
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[(v.size() - 1) * static_cast<size_t>(percent) / 100];
}

int view(const Options& o) {
    Run run(o.profile, o.command, o.throttle);
    Terminal& t = run.terminal();
    const bool ready = run.settle(
        [&] {
            return o.readyText.empty() ? t.anyCharacterIn(0, rows - 1)
                                       : t.rowText(0).find(o.readyText) != std::string::npos;
        },
        readyQuietUs, readyLimitUs);
    if (!ready) {
        std::fprintf(stderr, "wire_bench: the view did not come up and settle\n");
        showScreen(t);
        return 1;
    }
    std::printf("ready_ms=%lld\n",
                static_cast<long long>((run.lastByteUs() - run.startUs()) / 1000));
    // What the view sends untouched (a clock, say) also lands in the keys' figures, each key
    // taking its time; this tells how much.
    const size_t beforeIdle = run.totalBytes();
    const int64_t idleEnd = nowUs() + idleUs;
    while (nowUs() < idleEnd)
        run.readOnce(idleEnd);
    std::printf("idle_bytes_per_s=%.1f\n",
                static_cast<double>(run.totalBytes() - beforeIdle) * 1e6 / idleUs);

    const std::string down = t.key(VTERM_KEY_DOWN, VTERM_MOD_NONE);
    size_t lineBytes = 0;
    int silent = 0;
    std::vector<int64_t> latencies;
    const int64_t linesStart = nowUs();
    for (int i = 0; i < o.lines; ++i) {
        const Run::KeyResult r = run.press(down);
        lineBytes += r.bytes;
        if (r.latencyUs)
            latencies.push_back(*r.latencyUs);
        else
            ++silent;
    }

    const int64_t linesUs = nowUs() - linesStart;

    const std::string top = o.topKey == "ctrl-pgup"
                                ? t.key(VTERM_KEY_PAGEUP, VTERM_MOD_CTRL)
                                : t.character(static_cast<unsigned char>(o.topKey[0]));
    run.press(top);
    run.settle([] { return true; }, readyQuietUs, readyLimitUs);
    const std::string pageDown = t.key(VTERM_KEY_PAGEDOWN, VTERM_MOD_NONE);
    size_t pageBytes = 0;
    const int64_t pagesStart = nowUs();
    for (int i = 0; i < o.pages; ++i)
        pageBytes += run.press(pageDown).bytes;
    const int64_t pagesUs = nowUs() - pagesStart;

    std::printf("lines=%d\nline_bytes=%zu\nline_bytes_per_key=%.1f\nline_keys_without_output=%d\n",
                o.lines, lineBytes, static_cast<double>(lineBytes) / o.lines, silent);
    std::printf("line_latency_median_us=%lld\nline_latency_p90_us=%lld\nline_latency_max_us=%lld\n",
                static_cast<long long>(percentile(latencies, 50)),
                static_cast<long long>(percentile(latencies, 90)),
                static_cast<long long>(percentile(latencies, 100)));
    std::printf("pages=%d\npage_bytes=%zu\npage_bytes_per_key=%.1f\n", o.pages, pageBytes,
                static_cast<double>(pageBytes) / o.pages);
    std::printf("line_ms_per_key=%.1f\npage_ms_per_key=%.1f\n",
                static_cast<double>(linesUs) / 1000 / o.lines,
                static_cast<double>(pagesUs) / 1000 / o.pages);
    std::printf("terminal_requests=%s\n", t.requests().c_str());
    if (!o.screenOut.empty())
        writeScreen(o.screenOut, t.screen());
    return 0;
}

int start(const Options& o) {
    Run run(o.profile, o.command, o.throttle);
    Terminal& t = run.terminal();
    std::optional<size_t> markPiece;
    const bool settled = run.settle(
        [&] {
            if (!markPiece && !run.pieces().empty() &&
                t.anyCharacterIn(o.markFirst - 1, o.markLast - 1))
                markPiece = run.pieces().size() - 1;
            return markPiece.has_value();
        },
        endQuietUs, startLimitUs);
    run.finishBursts();
    if (!settled) {
        std::fprintf(stderr, "wire_bench: rows %d-%d showed nothing, or the output never ended\n",
                     o.markFirst, o.markLast);
        showScreen(t);
        return 1;
    }
    // The end part begins with the first byte of the burst that drew the mark. A throttled
    // reader's reads follow its own clock, not the program's bursts: there the piece that
    // drew the mark begins it.
    const std::vector<Run::Burst>& bursts = run.bursts();
    size_t markBurst = 0;
    while (markBurst + 1 < bursts.size() && bursts[markBurst + 1].firstPiece <= *markPiece)
        ++markBurst;
    const size_t first = run.throttled() ? *markPiece : bursts[markBurst].firstPiece;
    size_t tailBytes = 0;
    for (size_t i = first; i < run.pieces().size(); ++i)
        tailBytes += run.pieces()[i].bytes;
    int drawn = 0, changed = 0;
    for (size_t i = markBurst; i < bursts.size(); ++i) {
        drawn += bursts[i].cellsDrawn;
        changed += bursts[i].cellsChanged;
    }
    std::printf("total_bytes=%zu\nstart_ms=%lld\n", run.totalBytes(),
                static_cast<long long>((run.lastByteUs() - run.startUs()) / 1000));
    std::printf("tail_bytes=%zu\ntail_ms=%lld\n", tailBytes,
                static_cast<long long>((run.lastByteUs() - run.pieces()[first].us) / 1000));
    if (!run.throttled()) {
        std::printf("tail_bursts=%zu\ntail_cells_drawn=%d\ntail_cells_changed=%d\n",
                    bursts.size() - markBurst, drawn, changed);
    }
    std::printf("terminal_requests=%s\n", t.requests().c_str());
    if (!o.screenOut.empty())
        writeScreen(o.screenOut, t.screen());
    run.end("x");
    return 0;
}

// A large document takes a while to come up in some programs: they read all of it first.
constexpr int64_t firstScreenLimitUs = 600'000'000;

int first(const Options& o) {
    Run run(o.profile, o.command, o.throttle);
    Terminal& t = run.terminal();
    std::optional<int64_t> textUs;  // when the text first arrived, perhaps not yet in colour
    const bool ready = run.settle(
        [&] {
            for (int row = 0; row < rows; ++row)
                if (t.rowText(row).find(o.readyText) != std::string::npos) {
                    if (!textUs)
                        textUs = run.lastByteUs() - run.startUs();
                    return true;
                }
            return false;
        },
        readyQuietUs, firstScreenLimitUs);
    if (!ready) {
        std::fprintf(stderr, "wire_bench: \"%s\" did not come up, or the output never settled\n",
                     o.readyText.c_str());
        showScreen(t);
        return 1;
    }
    const int64_t firstScreenUs = run.lastByteUs() - run.startUs();
    if (!o.screenOut.empty())
        writeScreen(o.screenOut, t.screen());
    run.terminate();
    std::printf("first_text_ms=%lld\nfirst_screen_ms=%lld\npeak_rss_kib=%ld\n",
                static_cast<long long>(*textUs / 1000),
                static_cast<long long>(firstScreenUs / 1000), run.peakRssKiB());
    return 0;
}

// The profiles' answers and the slots, on sequences whose answers are known.
int selfCheck() {
    int failures = 0;
    auto expect = [&](bool ok, const char* what) {
        if (!ok) {
            std::fprintf(stderr, "wire_bench self-check: %s\n", what);
            ++failures;
        }
    };
    const std::string_view questions =
        "\x1b[c\x1b[?69$p\x1b]4;1;rgb:ff/8/0;2;#0A0b0c\x1b\\\x1b[31mX\x1b]4;1;?\a";
    // Each profile with the bytes in one piece, and xterm once more a byte at a time, as reads
    // may cut them.
    const std::pair<Profile, size_t> passes[] = {{Profile::Xterm, questions.size()},
                                                 {Profile::Plain, questions.size()},
                                                 {Profile::Xterm, 1}};
    for (const auto& [profile, piece] : passes) {
        int p[2];
        if (pipe2(p, O_NONBLOCK) != 0)
            return 2;
        std::string answers;
        {
            Terminal t(profile, p[1]);
            for (size_t at = 0; at < questions.size(); at += piece)
                t.feed(questions.substr(at, piece));
            char buffer[256];
            const ssize_t n = ::read(p[0], buffer, sizeof buffer);
            answers.assign(buffer, n > 0 ? static_cast<size_t>(n) : 0);
            const bool xterm = profile == Profile::Xterm;
            const Rgb set{255, 136, 0};
            expect(t.slot(1) == (xterm ? set : defaultSlots[1]), "OSC 4 rgb: set");
            expect(t.slot(2) == (xterm ? Rgb{10, 11, 12} : defaultSlots[2]), "OSC 4 # set");
            expect(t.screen()[0].fg == (xterm ? set : defaultSlots[1]), "cell shows the slot");
            t.feed("\x1b]104\x1b\\");
            expect(t.slot(1) == defaultSlots[1] && t.slot(2) == defaultSlots[2], "OSC 104");
            expect(t.key(VTERM_KEY_DOWN, VTERM_MOD_NONE) == "\x1b[B", "Down");
        }
        close(p[0]);
        close(p[1]);
        expect(answers == (profile == Profile::Xterm
                               ? "\x1b[?62;22c\x1b[?69;2$y\x1b]4;1;rgb:ffff/8888/0000\a"
                               : "\x1b[?62;22c"),
               "answers");
    }
    {
        // A character whose UTF-8 is cut between reads, and plain text after it.
        int p[2];
        if (pipe2(p, O_NONBLOCK) != 0)
            return 2;
        Terminal t(Profile::Plain, p[1]);
        t.feed("a\xe2");
        t.feed("\x88\x99 b c");
        const Screen s = t.screen();
        expect(s[1].chars[0] == 0x2219 && s[2].chars[0] == 0x20 && s[3].chars[0] == 0x62 &&
                   s[4].chars[0] == 0x20,
               "a character in two reads");
        close(p[0]);
        close(p[1]);
    }
    std::printf("self-check: %s\n", failures == 0 ? "ok" : "FAILED");
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "self-check")
        return selfCheck();
    Options o;
    int i = 1;
    auto value = [&](const char* name) -> std::string {
        if (i + 1 >= argc)
            usage((std::string(name) + " needs a value").c_str());
        return argv[++i];
    };
    for (; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--") {
            o.command = argv + i + 1;
            break;
        } else if (a == "--profile") {
            const std::string p = value("--profile");
            if (p != "xterm" && p != "plain")
                usage("the profiles are xterm and plain");
            o.profile = p == "xterm" ? Profile::Xterm : Profile::Plain;
        } else if (a == "--throttle") {
            o.throttle = std::atoll(value("--throttle").c_str());
        } else if (a == "--ready-text") {
            o.readyText = value("--ready-text");
        } else if (a == "--top-key") {
            o.topKey = value("--top-key");
        } else if (a == "--lines") {
            o.lines = std::atoi(value("--lines").c_str());
        } else if (a == "--pages") {
            o.pages = std::atoi(value("--pages").c_str());
        } else if (a == "--mark-rows") {
            if (std::sscanf(value("--mark-rows").c_str(), "%d-%d", &o.markFirst, &o.markLast) !=
                    2 ||
                o.markFirst < 1 || o.markLast > rows || o.markFirst > o.markLast)
                usage("--mark-rows takes A-B, rows 1 to 25");
        } else if (a == "--screen-out") {
            o.screenOut = value("--screen-out");
        } else if (a == "view" || a == "start" || a == "first") {
            o.mode = a;
        } else {
            usage(("unknown argument " + std::string(a)).c_str());
        }
    }
    if (o.mode.empty() || o.command == nullptr || o.command[0] == nullptr)
        usage("name view, start or first, then -- and the command");
    if (o.topKey.empty() || (o.topKey != "ctrl-pgup" && o.topKey.size() != 1))
        usage("--top-key is ctrl-pgup or one character");
    if (o.lines < 1 || o.pages < 1)
        usage("--lines and --pages take at least 1");
    if (o.mode == "first" && o.readyText.empty())
        usage("first needs --ready-text");
    if (o.mode == "first")
        return first(o);
    return o.mode == "view" ? view(o) : start(o);
}
