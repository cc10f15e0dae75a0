#include "frontend/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace frontend {

namespace {

// What signal handlers need, prepared beforehand: a handler may only call async-signal-safe
// functions, so it cannot build strings or look anything up.
struct SignalState {
    volatile sig_atomic_t active = 0;
    int inFd = -1, outFd = -1;
    bool haveTermios = false;
    struct termios termios {};
    int resizePipe[2] = {-1, -1};
    char exitBytes[64] = {};
    volatile sig_atomic_t exitLength = 0;
    char resetBytes[48] = {};
    volatile sig_atomic_t resetLength = 0;
    int outFlags = -1;  // to put back on the output: it was made non-blocking
    // The terminal has taken part of a frame only, which may have left it inside a string (a
    // picture's image data) that would swallow the bytes that put it back.
    volatile sig_atomic_t frameCut = 0;
};

SignalState state;

constexpr std::array terminationSignals{SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr std::array crashSignals{SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

struct sigaction previousActions[NSIG];

void writeRaw(int fd, const char* p, size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return;
        p += w;
        n -= static_cast<size_t>(w);
    }
}

// Async-signal-safe: write(2) and tcsetattr(3) only.
void restoreFromSignal() {
    if (!state.active)
        return;
    state.active = 0;
    if (state.outFlags >= 0)
        fcntl(state.outFd, F_SETFL, state.outFlags);
    // String Terminator: ends an image's data the terminal is still reading; elsewhere nothing.
    if (state.frameCut)
        writeRaw(state.outFd, "\x1b\\", 2);
    writeRaw(state.outFd, state.resetBytes, static_cast<size_t>(state.resetLength));
    writeRaw(state.outFd, terminalDefaults.data(), terminalDefaults.size());
    writeRaw(state.outFd, state.exitBytes, static_cast<size_t>(state.exitLength));
    if (state.haveTermios)
        tcsetattr(state.inFd, TCSANOW, &state.termios);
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

void installHandlers() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    std::atexit(restoreAtExit);

    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = onTermination;
    for (int sig : terminationSignals) {
        struct sigaction old {};
        sigaction(sig, nullptr, &old);
        if (old.sa_handler == SIG_IGN)
            continue;  // e.g. started with nohup: keep ignoring
        sigaction(sig, &sa, nullptr);
    }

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
    sigemptyset(&crash.sa_mask);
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

}  // namespace

TerminalSession::TerminalSession(int inFd, int outFd, bool handleSignals)
    : inFd_(inFd),
      outFd_(outFd),
      inputIsTerminal_(isatty(inFd) == 1),
      outputIsTerminal_(isatty(outFd) == 1),
      handleSignals_(handleSignals) {
    if (inputIsTerminal_ && tcgetattr(inFd_, &saved_) == 0) {
        haveSaved_ = true;
        struct termios raw = saved_;
        cfmakeraw(&raw);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr(inFd_, TCSANOW, &raw);
    }

    // Output that waits for nobody; the flags are put back on every way out, as the shell
    // shares them.
    if (outputIsTerminal_) {
        savedFlags_ = fcntl(outFd_, F_GETFL);
        if (savedFlags_ >= 0 && (savedFlags_ & O_NONBLOCK) == 0)
            fcntl(outFd_, F_SETFL, savedFlags_ | O_NONBLOCK);
        else
            savedFlags_ = -1;
    }

    state.inFd = inFd_;
    state.outFd = outFd_;
    state.haveTermios = haveSaved_;
    state.termios = saved_;
    state.exitLength = 0;
    state.resetLength = 0;
    state.outFlags = savedFlags_;
    state.active = 1;
    if (handleSignals_)
        installHandlers();
    installResizeHandler();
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

int TerminalSession::resizeFd() const {
    return state.resizePipe[0];
}

bool TerminalSession::takeResize() {
    bool any = false;
    char buffer[64];
    while (state.resizePipe[0] >= 0 && ::read(state.resizePipe[0], buffer, sizeof buffer) > 0)
        any = true;
    return any;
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
    std::memcpy(state.resetBytes, bytes.data(), bytes.size());
    state.resetLength = static_cast<sig_atomic_t>(bytes.size());
}

void TerminalSession::write(std::string_view bytes) {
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
    state.active = 0;
    write(std::string_view(state.resetBytes, static_cast<size_t>(state.resetLength)));
    write(terminalDefaults);
    if (savedFlags_ >= 0)
        fcntl(outFd_, F_SETFL, savedFlags_);
    if (haveSaved_)
        tcsetattr(inFd_, TCSANOW, &saved_);
}

}  // namespace frontend
