#include "machine/devices/host_printout.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "machine/core/posix_calls.h"

namespace machine {

namespace {

std::optional<std::string_view> commandOf(const std::string& target) {
    if (target.starts_with('|'))
        return std::string_view(target).substr(1);
    return std::nullopt;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool keptOut(const struct stat& st, const std::string& keepOut) {
    struct stat kept {};
    return !keepOut.empty() && ::stat(keepOut.c_str(), &kept) == 0 && sameFile(st, kept);
}

// A second name (a hard link) could be another user's way to a file of ours.
bool ownPlainFile(const struct stat& st) {
    return S_ISREG(st.st_mode) && st.st_uid == geteuid() && st.st_nlink == 1;
}

bool allowed(const struct stat& st, const PrintoutRules& rules) {
    return (!rules.ownFileOnly || ownPlainFile(st)) && !keptOut(st, rules.keepOut);
}

// Non-blocking, so that a FIFO nobody reads is not ready instead of hanging the machine. Under
// ownFileOnly the name is looked at before the open, since opening a device or a fifo may do
// something of its own, and what was opened is looked at again, as it may have been swapped.
int openTarget(const std::string& path, const PrintoutRules& rules, bool create) {
    int flags = O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    if (create)
        flags |= O_CREAT;
    if (rules.ownFileOnly) {
        flags |= O_NOFOLLOW;
        struct stat before {};
        if (::lstat(path.c_str(), &before) == 0 && !ownPlainFile(before))
            return -1;
    }
    const int fd = ::open(path.c_str(), flags, rules.ownFileOnly ? 0600 : 0666);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !allowed(st, rules)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A target that cannot be locked at all (a file system without locks) is printed into as it
// is; only a lock held by another printout waits. A printout takes the lock alone; a look at
// whether it is free shares it, so that the printers of other processes looking at the same
// moment do not take each other for printouts.
bool lockedByAnother(int fd, int how) {
    return retryOnInterrupt([&] { return flock(fd, how | LOCK_NB); }) != 0 && errno == EWOULDBLOCK;
}

bool lockWithin(int fd, int timeoutMs) {
    constexpr int pollMs = 10;
    for (int waited = 0; lockedByAnother(fd, LOCK_EX); waited += pollMs) {
        if (waited >= timeoutMs)
            return false;
        const timespec pause{0, pollMs * 1'000'000L};
        nanosleep(&pause, nullptr);
    }
    return true;
}

std::string directoryOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A command whose reader has gone raises SIGPIPE, which would end the whole program with
// the terminal left raw; the write is made with it blocked, and one it raised is taken back.
class SigpipeHeld {
  public:
    SigpipeHeld() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        wasPending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_, &before_);
    }
    ~SigpipeHeld() {
        if (raised_ && !wasPending_) {
            const timespec now{0, 0};
            sigtimedwait(&pipe_, nullptr, &now);
        }
        pthread_sigmask(SIG_SETMASK, &before_, nullptr);
    }
    SigpipeHeld(const SigpipeHeld&) = delete;
    SigpipeHeld& operator=(const SigpipeHeld&) = delete;
    void raised() { raised_ = true; }

  private:
    sigset_t pipe_, before_;
    bool wasPending_ = false;
    bool raised_ = false;
};

}  // namespace

std::unique_ptr<HostPrintout> HostPrintout::open(const std::string& target,
                                                 const PrintoutRules& rules, int timeoutMs) {
    if (const auto command = commandOf(target)) {
        std::optional<PrintCommand> started = startPrintCommand(std::string(*command));
        if (!started)
            return nullptr;
        return std::unique_ptr<HostPrintout>(new HostPrintout(started->input, *started, timeoutMs));
    }
    const int fd = openTarget(target, rules, true);
    if (fd < 0)
        return nullptr;
    if (!lockWithin(fd, timeoutMs)) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<HostPrintout>(new HostPrintout(fd, PrintCommand{}, timeoutMs));
}

bool HostPrintout::reachable(const std::string& target, const PrintoutRules& rules) {
    if (commandOf(target))
        return access("/bin/sh", X_OK) == 0;
    struct stat st {};
    const int found =
        rules.ownFileOnly ? ::lstat(target.c_str(), &st) : ::stat(target.c_str(), &st);
    if (found != 0)
        return errno == ENOENT && access(directoryOf(target).c_str(), W_OK | X_OK) == 0;
    const int fd = openTarget(target, rules, false);
    if (fd < 0)
        return false;
    const bool free = !lockedByAnother(fd, LOCK_SH);
    ::close(fd);
    return free;
}

HostPrintout::HostPrintout(int fd, PrintCommand command, int timeoutMs)
    : fd_(fd), command_(command), timeoutMs_(timeoutMs) {}

HostPrintout::~HostPrintout() {
    if (command_.pid > 0 && stalled_) {
        stopPrintCommand(command_);  // closes fd_, which is the command's input
    } else if (command_.pid > 0) {
        finishPrintCommand(command_);
    } else {
        ::close(fd_);
    }
}

HostPrintout::Result HostPrintout::write(const uint8_t* bytes, size_t count) {
    SigpipeHeld held;
    stalled_ = false;
    Result result;
    while (result.written < count) {
        const ssize_t n = retryOnInterrupt(
            [&] { return ::write(fd_, bytes + result.written, count - result.written); });
        if (n > 0) {
            result.written += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd_, POLLOUT, 0};
            const int ready = retryOnInterrupt([&] { return poll(&p, 1, timeoutMs_); });
            if (ready == 0) {
                result.outcome = Outcome::TimedOut;
                stalled_ = true;
                return result;
            }
            if (ready > 0 && (p.revents & POLLOUT) != 0)
                continue;
        }
        if (n < 0 && errno == EPIPE)
            held.raised();
        result.outcome = Outcome::Failed;
        return result;
    }
    return result;
}

}  // namespace machine
