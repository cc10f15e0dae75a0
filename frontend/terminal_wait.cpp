#include "frontend/terminal_wait.h"

#include <poll.h>

namespace frontend {

Wakeup sleepOnTerminal(TerminalSession& session, const struct timespec* timeout, bool watchInput) {
    struct pollfd fds[3] = {{-1, POLLIN, 0}, {session.resizeFd(), POLLIN, 0}, {-1, POLLOUT, 0}};
    if (watchInput)
        fds[0].fd = session.inputFd();
    if (session.hasPending())
        fds[2].fd = session.outputFd();
    if (ppoll(fds, 3, timeout, nullptr) < 0)
        return {};
    Wakeup woke;
    woke.resized = (fds[1].revents & POLLIN) != 0 && session.takeResize();
    woke.input = (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
    woke.writable = (fds[2].revents & (POLLOUT | POLLERR | POLLHUP)) != 0;
    return woke;
}

struct timespec timeoutOf(uint64_t us) {
    return {static_cast<time_t>(us / 1'000'000), static_cast<long>(us % 1'000'000) * 1000};
}

}  // namespace frontend
