#pragma once
#include <termios.h>

#include <optional>
#include <string>
#include <string_view>

namespace frontend {

// Mode sequences the front end sets and takes back.
constexpr std::string_view mouseReportingOn = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
constexpr std::string_view mouseReportingOff = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";
// Colours, mouse reporting, cursor shape and visibility back to the terminal's defaults.
// The screen itself is left as it is.
// Scroll regions and margins go too, the cursor kept where it is.
constexpr std::string_view terminalDefaults =
    "\x1b[0m\x1b[?1006l\x1b[?1002l\x1b[?1000l\x1b[0 q\x1b[?25h"
    "\x1b"
    "7\x1b[r\x1b"
    "8\x1b[?69l";

struct TerminalSize {
    int columns = 0, rows = 0;
    // The text area in pixels, where the terminal tells it (0 where it does not).
    int pixelWidth = 0, pixelHeight = 0;
};

// The terminal for the life of the object: raw input (no echo, no line editing, no signals
// from keys, so Ctrl+C reaches the program as a key as on the PC), and a promise that every
// way out puts it back: destruction, exit(), every signal whose default action ends the
// process (it then ends as that signal) and crashes. A stop (SIGTSTP, SIGTTIN, SIGTTOU) gives
// the terminal back to the shell first; the continue takes it again and wakes the host
// through resizeFd() to draw the whole screen anew. Only one session may be active at a time,
// since signal handlers have to find it.
class TerminalSession {
  public:
    TerminalSession(int inFd, int outFd, bool handleSignals);
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    bool inputIsTerminal() const { return inputIsTerminal_; }
    bool outputIsTerminal() const { return outputIsTerminal_; }
    int inputFd() const { return inFd_; }
    int outputFd() const { return outFd_; }

    // The terminal's size now; nothing when the output is not a terminal.
    std::optional<TerminalSize> size() const;

    // The terminal's size now; where it is smaller than columns x rows, the terminal is also
    // asked to grow to that (XTWINOPS; terminals that let programs resize them do, and say so
    // with SIGWINCH, the others ignore it). Asked at the first call only, and again at the first
    // after a stop (a terminal the user shrinks meanwhile gets the notice, not a fight). The
    // size it had is put back on every way out, unless the user has resized it since.
    std::optional<TerminalSize> sizeFor(int columns, int rows);

    // Readable after the terminal changed its size, and after the program was continued from
    // a stop: the screen is to be drawn anew. Drain it with takeResize().
    int resizeFd() const;
    bool takeResize();

    // Mouse reporting on or off, now and again each time the terminal is taken back after a
    // stop.
    void setMouseReporting(bool on);

    // Writes everything, waiting for a slow terminal (what send() left comes first); gives up
    // when the terminal is gone.
    void write(std::string_view bytes);

    // Writes what the terminal takes now and keeps the rest, without waiting: a slow link
    // never holds the program up. flushSome() sends more of what is kept; writable() tells
    // when to try.
    void send(std::string_view bytes);
    bool flushSome();
    bool hasPending() const { return sent_ < pending_.size(); }

    // Sent before the terminal's modes are put back on every way out, signals included (the
    // palette put back, say); at most resetBytesRoom bytes.
    static constexpr size_t resetBytesRoom = 512;
    void setResetBytes(std::string_view bytes);

    // Where a signal leaves the cursor before the shell gets the terminal back: the start of
    // this row (1-based), then a new line, so the prompt comes under the last screen.
    void setSignalExitRow(int row);

    // Puts the terminal back; safe to call more than once.
    void restore();

  private:
    // A resize the session asked for, and whether the terminal took it.
    struct SizeRequest {
        TerminalSize before, asked;
        bool taken = false;
    };
    void noteSize();
    // What is left of a frame cut by a stop is not sent: the screen is drawn anew.
    void dropCutFrame();

    int inFd_, outFd_;
    bool inputIsTerminal_, outputIsTerminal_;
    bool handleSignals_;
    bool restored_ = false;
    bool haveSaved_ = false;
    std::optional<SizeRequest> sizeRequest_;
    bool sizeLooked_ = false;
    int savedFlags_ = -1;  // the output's file status flags before it was made non-blocking
    std::string pending_;
    size_t sent_ = 0;
};

}  // namespace frontend
