#include "machine/devices/host_printout.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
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

// Non-blocking, so that a FIFO nobody reads is not ready instead of hanging the machine.
int openPath(const std::string& path, int more) {
    return ::open(path.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | more,
                  0666);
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

std::unique_ptr<HostPrintout> HostPrintout::open(const std::string& target, int timeoutMs) {
    if (const auto command = commandOf(target)) {
        std::optional<PrintCommand> started = startPrintCommand(std::string(*command));
        if (!started)
            return nullptr;
        return std::unique_ptr<HostPrintout>(new HostPrintout(started->input, *started, timeoutMs));
    }
    const int fd = openPath(target, O_CREAT);
    if (fd < 0)
        return nullptr;
    return std::unique_ptr<HostPrintout>(new HostPrintout(fd, PrintCommand{}, timeoutMs));
}

bool HostPrintout::reachable(const std::string& target) {
    if (commandOf(target))
        return access("/bin/sh", X_OK) == 0;
    struct stat st {};
    if (stat(target.c_str(), &st) != 0)
        return errno == ENOENT && access(directoryOf(target).c_str(), W_OK | X_OK) == 0;
    const int fd = openPath(target, 0);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

HostPrintout::HostPrintout(int fd, PrintCommand command, int timeoutMs)
    : fd_(fd), command_(command), timeoutMs_(timeoutMs) {}

HostPrintout::~HostPrintout() {
    if (command_.pid > 0) {
        finishPrintCommand(command_);  // closes fd_, which is the command's input
    } else {
        ::close(fd_);
    }
}

HostPrintout::Result HostPrintout::write(const uint8_t* bytes, size_t count) {
    SigpipeHeld held;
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
