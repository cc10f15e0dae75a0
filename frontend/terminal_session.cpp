#include "frontend/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace frontend {

namespace {

// What signal handlers need, prepared beforehand: a handler may only call async-signal-safe
// functions, so it cannot build strings or look anything up.
struct SignalState {
    static_assert(std::atomic<int>::is_always_lock_free, "a handler may not take a lock");
    // Taken and given with one atomic step each: a picture library's threads can take a signal
    // too, so two handlers may run at once.
    std::atomic<int> active{0};
    int inFd = -1, outFd = -1;
    bool haveTermios = false;
    struct termios termios {};  // the shell's settings, put back
    struct termios raw {};      // the program's, taken again after a stop
    int resizePipe[2] = {-1, -1};
    char exitBytes[64] = {};
    volatile sig_atomic_t exitLength = 0;
    char resetBytes[TerminalSession::resetBytesRoom] = {};
    volatile sig_atomic_t resetLength = 0;
    // The terminal's size before the session resized it: put back with the rest.
    char sizeBackBytes[24] = {};
    volatile sig_atomic_t sizeBackLength = 0;
    // Sent when the terminal is taken again after a stop: the modes the host has on.
    char resumeBytes[32] = {};
    volatile sig_atomic_t resumeLength = 0;
    int outFlags = -1;  // to put back on the output: it was made non-blocking
    // The terminal has taken part of a frame only, which may have left it inside a string (a
    // picture's image data) that would swallow the bytes that put it back.
    volatile sig_atomic_t frameCut = 0;
    // Set by a continue: the screen is to be drawn anew, the size asked again, and what a
    // stop cut of a frame is not to be sent.
    volatile sig_atomic_t continued = 0;
    volatile sig_atomic_t dropPending = 0;
    // A stop gave the terminal to the shell, which has it until the program is continued in
    // the foreground.
    std::atomic<int> givenBack{0};
};

SignalState state;

// The signals whose default action ends the process. Faults (crashSignals) are apart: they come
// back by themselves when the instruction runs again.
const int terminationSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGTRAP,   SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM,
    SIGTERM,   SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR,  SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
constexpr std::array crashSignals{SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
// The signals whose default action stops the process (SIGSTOP cannot be caught).
constexpr std::array stopSignals{SIGTSTP, SIGTTIN, SIGTTOU};

struct sigaction previousActions[NSIG];

// Every signal whose default action ends the process but for the faults: the named ones and
// the real-time ones.
template <class Each>
void forEachEndingSignal(Each each) {
    for (int sig : terminationSignals)
        each(sig);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
        each(sig);
}

// What no handler may be interrupted by while it puts the terminal back or takes it again: a
// second signal then would find it half done.
sigset_t handlerMask() {
    sigset_t set;
    sigemptyset(&set);
    forEachEndingSignal([&](int sig) { sigaddset(&set, sig); });
    for (int sig : stopSignals)
        sigaddset(&set, sig);
    sigaddset(&set, SIGCONT);
    sigaddset(&set, SIGWINCH);
    return set;
}

// A terminal that takes nothing for this long is not waited for: a way out must end.
constexpr int stalledTerminalMs = 1000;

// Async-signal-safe: write(2) and poll(2) only. Waits for a slow terminal, never for one that
// has stopped reading.
void writeRaw(int fd, const char* p, size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w < 0 && errno == EAGAIN) {
            struct pollfd pfd {
                fd, POLLOUT, 0
            };
            if (poll(&pfd, 1, stalledTerminalMs) > 0)
                continue;
            return;
        }
        if (w <= 0)
            return;
        p += w;
        n -= static_cast<size_t>(w);
    }
}

bool inForeground() {
    const pid_t group = tcgetpgrp(state.inFd);
    // Not the controlling terminal (or none at all): nobody else takes it.
    return group < 0 || group == getpgrp();
}

// Async-signal-safe. The output stays non-blocking until the bytes are out, so that a
// terminal that stopped reading cannot hold the way out. A signal leaves the cursor under the
// last screen, for the shell; a normal end has put it where the program left its own.
void giveTerminalBack(bool cursorBelow) {
    // String Terminator: ends an image's data the terminal is still reading; elsewhere nothing.
    if (state.frameCut)
        writeRaw(state.outFd, "\x1b\\", 2);
    writeRaw(state.outFd, state.resetBytes, static_cast<size_t>(state.resetLength));
    writeRaw(state.outFd, state.sizeBackBytes, static_cast<size_t>(state.sizeBackLength));
    writeRaw(state.outFd, terminalDefaults.data(), terminalDefaults.size());
    if (cursorBelow)
        writeRaw(state.outFd, state.exitBytes, static_cast<size_t>(state.exitLength));
    if (state.outFlags >= 0)
        fcntl(state.outFd, F_SETFL, state.outFlags);
    if (state.haveTermios)
        tcsetattr(state.inFd, TCSANOW, &state.termios);
}

void restoreFromSignal(bool cursorBelow = true) {
    if (state.active.exchange(0) == 0)
        return;
    // Ended while stopped (kill %1): the shell has the terminal as it wants it.
    if (!state.givenBack)
        giveTerminalBack(cursorBelow);
}

// Async-signal-safe. After a stop, the shell's settings as they are now are the ones to put
// back at the end (the user may have changed them meanwhile); the program's are set again,
// and the host is woken to draw everything. In the background (bg) the program stops again at
// once, as a background job that wants the terminal, until it is brought to the foreground:
// a full-screen program cannot go on there.
void takeTerminalAgain() {
    if (!state.active)
        return;
    if (!inForeground()) {
        // To the process, not the thread: a signal sent to the thread comes before those sent
        // to the process, and a kill (SIGTERM with the SIGCONT of `kill %1`) would then wait
        // behind the stop for the next continue.
        kill(getpid(), SIGTTOU);
        return;
    }
    if (state.haveTermios) {
        struct termios now {};
        if (state.givenBack.exchange(0) == 1 && tcgetattr(state.inFd, &now) == 0)
            state.termios = now;
        tcsetattr(state.inFd, TCSANOW, &state.raw);
    }
    state.givenBack = 0;
    if (state.outFlags >= 0)
        fcntl(state.outFd, F_SETFL, state.outFlags | O_NONBLOCK);
    writeRaw(state.outFd, state.resumeBytes, static_cast<size_t>(state.resumeLength));
    state.sizeBackLength = 0;  // a stop put the size back; it is asked for again
    state.frameCut = 0;
    state.dropPending = 1;
    state.continued = 1;
    const char b = 1;
    if (state.resizePipe[1] >= 0)
        (void)!::write(state.resizePipe[1], &b, 1);
}

void unblockAndRaise(int sig) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
}

void onTermination(int sig) {
    const int saved = errno;
    restoreFromSignal();
    signal(sig, SIG_DFL);
    unblockAndRaise(sig);
    errno = saved;
}

void onCrash(int sig, siginfo_t* info, void*) {
    restoreFromSignal();
    // Hand the signal to whoever had it before (the default action, or a sanitizer's report).
    sigaction(sig, &previousActions[sig], nullptr);
    // A fault comes back by itself when the instruction runs again; a sent signal does not.
    if (info == nullptr || info->si_code <= 0)
        unblockAndRaise(sig);
}

void onStop(int sig);

void installStopHandler(int sig) {
    struct sigaction sa {};
    sa.sa_mask = handlerMask();
    sa.sa_handler = onStop;
    sa.sa_flags = SA_RESTART;
    sigaction(sig, &sa, nullptr);
}

// The terminal goes back to the shell only from the foreground: a background job that touched
// it (SIGTTIN, SIGTTOU) has nothing to give back, and must not change what the shell set.
void onStop(int sig) {
    const int saved = errno;
    if (state.active && inForeground() && state.givenBack.exchange(1) == 0)
        giveTerminalBack(true);
    signal(sig, SIG_DFL);
    unblockAndRaise(sig);
    // Continued (or never stopped: an orphaned process group's stop is discarded).
    installStopHandler(sig);
    if (state.givenBack)
        takeTerminalAgain();
    errno = saved;
}

// Also after a SIGSTOP, which nobody sees coming: the shell may have set the terminal since.
void onContinue(int) {
    const int saved = errno;
    takeTerminalAgain();
    errno = saved;
}

void onResize(int) {
    const int saved = errno;
    const char b = 1;
    if (state.resizePipe[1] >= 0)
        (void)!::write(state.resizePipe[1], &b, 1);
    errno = saved;
}

void restoreAtExit() {
    restoreFromSignal();
}

// Keeps ignoring what the program was started ignoring (nohup, trap '' PIPE).
bool ignoredAtStart(int sig) {
    struct sigaction old {};
    sigaction(sig, nullptr, &old);
    return (old.sa_flags & SA_SIGINFO) == 0 && old.sa_handler == SIG_IGN;
}

void installHandlers() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    std::atexit(restoreAtExit);

    struct sigaction sa {};
    sa.sa_mask = handlerMask();
    sa.sa_handler = onTermination;
    forEachEndingSignal([&](int sig) {
        if (!ignoredAtStart(sig))
            sigaction(sig, &sa, nullptr);
    });

    for (int sig : stopSignals) {
        if (!ignoredAtStart(sig))
            installStopHandler(sig);
    }
    struct sigaction cont {};
    cont.sa_mask = handlerMask();
    cont.sa_handler = onContinue;
    cont.sa_flags = SA_RESTART;
    sigaction(SIGCONT, &cont, nullptr);

    // Crash handlers run on a stack of their own, so that a stack overflow reaches them too.
    static std::array<char, 64 * 1024> alternateStack;
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) != 0) {
        stack_t ss{};
        ss.ss_sp = alternateStack.data();
        ss.ss_size = alternateStack.size();
        sigaltstack(&ss, nullptr);
    }

    struct sigaction crash {};
    crash.sa_mask = handlerMask();
    crash.sa_sigaction = onCrash;
    crash.sa_flags = SA_SIGINFO | SA_ONSTACK;
    for (int sig : crashSignals)
        sigaction(sig, &crash, &previousActions[sig]);
}

void installResizeHandler() {
    if (state.resizePipe[0] < 0) {
        if (pipe2(state.resizePipe, O_NONBLOCK | O_CLOEXEC) != 0)
            return;
    }
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = onResize;
    sa.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &sa, nullptr);
}

// Keeps the signals that would end or stop the process waiting while the caller changes what
// their handlers read, or puts the terminal back itself.
class SignalsHeld {
  public:
    explicit SignalsHeld(bool hold) : hold_(hold) {
        if (!hold_)
            return;
        const sigset_t set = handlerMask();
        sigprocmask(SIG_BLOCK, &set, &before_);
    }
    ~SignalsHeld() {
        if (hold_)
            sigprocmask(SIG_SETMASK, &before_, nullptr);
    }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

  private:
    bool hold_;
    sigset_t before_{};
};

}  // namespace

TerminalSession::TerminalSession(int inFd, int outFd, bool handleSignals)
    : inFd_(inFd),
      outFd_(outFd),
      inputIsTerminal_(isatty(inFd) == 1),
      outputIsTerminal_(isatty(outFd) == 1),
      handleSignals_(handleSignals) {
    // The handlers must never see half of what they put back.
    const SignalsHeld held(handleSignals_);
    struct termios saved {};
    haveSaved_ = inputIsTerminal_ && tcgetattr(inFd_, &saved) == 0;
    struct termios raw = saved;
    cfmakeraw(&raw);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;

    // Output that waits for nobody; the flags are put back on every way out, as the shell
    // shares them.
    if (outputIsTerminal_) {
        savedFlags_ = fcntl(outFd_, F_GETFL);
        if (savedFlags_ < 0 || (savedFlags_ & O_NONBLOCK) != 0)
            savedFlags_ = -1;
    }

    state.inFd = inFd_;
    state.outFd = outFd_;
    state.haveTermios = haveSaved_;
    state.termios = saved;
    state.raw = raw;
    state.exitLength = 0;
    state.resetLength = 0;
    state.sizeBackLength = 0;
    state.resumeLength = 0;
    state.continued = 0;
    state.dropPending = 0;
    state.givenBack = 0;
    state.outFlags = savedFlags_;
    state.active = 1;
    if (handleSignals_)
        installHandlers();
    installResizeHandler();

    if (haveSaved_)
        tcsetattr(inFd_, TCSANOW, &raw);
    if (savedFlags_ >= 0)
        fcntl(outFd_, F_SETFL, savedFlags_ | O_NONBLOCK);
}

TerminalSession::~TerminalSession() {
    restore();
}

std::optional<TerminalSize> TerminalSession::size() const {
    if (!outputIsTerminal_)
        return std::nullopt;
    struct winsize ws {};
    if (ioctl(outFd_, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0)
        return std::nullopt;
    return TerminalSize{ws.ws_col, ws.ws_row, ws.ws_xpixel, ws.ws_ypixel};
}

namespace {

// XTWINOPS 8: the text area's size in characters.
std::string resizeCommand(int columns, int rows) {
    return "\x1b[8;" + std::to_string(rows) + ";" + std::to_string(columns) + "t";
}

}  // namespace

std::optional<TerminalSize> TerminalSession::sizeFor(int columns, int rows) {
    const auto now = size();
    // Only at the first look: a terminal the user makes smaller later is theirs to size.
    const bool mayAsk = !sizeLooked_;
    sizeLooked_ = true;
    if (!now || (now->columns >= columns && now->rows >= rows) || !mayAsk)
        return now;
    SizeRequest request;
    request.before = *now;
    request.asked = {std::max(now->columns, columns), std::max(now->rows, rows)};
    sizeRequest_ = request;
    // Not waited for: a terminal that takes it says so with SIGWINCH, as after any resize.
    write(resizeCommand(request.asked.columns, request.asked.rows));
    return now;
}

void TerminalSession::noteSize() {
    if (!sizeRequest_)
        return;
    const auto now = size();
    if (!now)
        return;
    SizeRequest& r = *sizeRequest_;
    const bool asked = now->columns == r.asked.columns && now->rows == r.asked.rows;
    if (asked && !r.taken) {
        r.taken = true;
        const std::string back = resizeCommand(r.before.columns, r.before.rows);
        if (back.size() <= sizeof state.sizeBackBytes) {
            const SignalsHeld held(handleSignals_);
            std::memcpy(state.sizeBackBytes, back.data(), back.size());
            state.sizeBackLength = static_cast<sig_atomic_t>(back.size());
        }
    } else if (!asked && r.taken) {
        // The user chose a size of their own since: it stays.
        r.taken = false;
        state.sizeBackLength = 0;
    }
}

int TerminalSession::resizeFd() const {
    return state.resizePipe[0];
}

bool TerminalSession::takeResize() {
    bool any = false;
    char buffer[64];
    while (state.resizePipe[0] >= 0 && ::read(state.resizePipe[0], buffer, sizeof buffer) > 0)
        any = true;
    if (state.continued) {
        // The stop put the old size back: the terminal is asked again when it is too small.
        state.continued = 0;
        sizeRequest_.reset();
        sizeLooked_ = false;
    }
    noteSize();
    return any;
}

void TerminalSession::setMouseReporting(bool on) {
    write(on ? mouseReportingOn : mouseReportingOff);
    const SignalsHeld held(handleSignals_);
    static_assert(mouseReportingOn.size() <= sizeof state.resumeBytes);
    if (on)
        std::memcpy(state.resumeBytes, mouseReportingOn.data(), mouseReportingOn.size());
    state.resumeLength = on ? static_cast<sig_atomic_t>(mouseReportingOn.size()) : 0;
}

void TerminalSession::dropCutFrame() {
    if (!state.dropPending)
        return;
    state.dropPending = 0;
    pending_.clear();
    sent_ = 0;
}

namespace {

// Writes as much as the output takes now; the count written, or -1 when it is gone.
ssize_t writeNow(int fd, const char* p, size_t n) {
    for (;;) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return 0;
        return w;
    }
}

}  // namespace

void TerminalSession::send(std::string_view bytes) {
    if (!hasPending()) {
        pending_.clear();
        sent_ = 0;
    }
    pending_ += bytes;
    flushSome();
}

bool TerminalSession::flushSome() {
    dropCutFrame();
    while (hasPending()) {
        const ssize_t w = writeNow(outFd_, pending_.data() + sent_, pending_.size() - sent_);
        if (w < 0) {
            sent_ = pending_.size();  // the terminal is gone: nobody waits for these
            break;
        }
        if (w == 0) {
            state.frameCut = 1;
            return false;
        }
        sent_ += static_cast<size_t>(w);
    }
    pending_.clear();
    sent_ = 0;
    state.frameCut = 0;
    return true;
}

void TerminalSession::setResetBytes(std::string_view bytes) {
    if (bytes.size() > sizeof state.resetBytes)
        return;
    state.resetLength = 0;
    // None at all is a view without data, which memcpy may not be given.
    if (!bytes.empty())
        std::memcpy(state.resetBytes, bytes.data(), bytes.size());
    state.resetLength = static_cast<sig_atomic_t>(bytes.size());
}

void TerminalSession::write(std::string_view bytes) {
    dropCutFrame();
    if (hasPending()) {
        std::string rest = pending_.substr(sent_);
        pending_.clear();
        sent_ = 0;
        write(rest);
    }
    const char* p = bytes.data();
    size_t n = bytes.size();
    while (n > 0) {
        const ssize_t w = ::write(outFd_, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w < 0 && errno == EAGAIN) {
            struct pollfd pfd {
                outFd_, POLLOUT, 0
            };
            poll(&pfd, 1, 100);
            continue;
        }
        if (w <= 0)
            return;
        p += w;
        n -= static_cast<size_t>(w);
    }
    state.frameCut = 0;
}

void TerminalSession::setSignalExitRow(int row) {
    char bytes[sizeof state.exitBytes];
    const int n = std::snprintf(bytes, sizeof bytes, "\x1b[%d;1H\r\n", row);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof bytes)
        return;
    // A signal between these steps sees no exit bytes rather than half of them.
    state.exitLength = 0;
    std::memcpy(state.exitBytes, bytes, static_cast<size_t>(n));
    state.exitLength = n;
}

void TerminalSession::restore() {
    if (restored_)
        return;
    restored_ = true;
    write({});  // what is left of the last frame; a signal meanwhile puts everything back
    const SignalsHeld held(handleSignals_);
    restoreFromSignal(false);
}

}  // namespace frontend
