#include "frontend/input_pump.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace frontend {

void InputPump::feed(std::string_view bytes, uint64_t nowUs) {
    decoder_.feed(bytes, nowUs);
    collect();
}

void InputPump::collect() {
    for (const InputEvent& e : decoder_.take())
        decoded_.push_back(e);
}

bool InputPump::inputWaiting() const {
    struct pollfd pfd {
        fd_, POLLIN, 0
    };
    return poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

void InputPump::readOneEvent(uint64_t nowUs) {
    // Past the longest sequence a terminal sends, the decoder has dropped what it held.
    constexpr int mostBytes = 256;
    const size_t before = decoded_.size();
    for (int i = 0; i < mostBytes && decoded_.size() == before; ++i) {
        if (i > 0 && !inputWaiting())
            return;  // the rest of a sequence is still on its way: the decoder's timeout waits
        char byte = 0;
        const ssize_t n = ::read(fd_, &byte, 1);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            return;
        if (n <= 0) {
            ended_ = true;
            settleAll();
            return;
        }
        feed(std::string_view(&byte, 1), nowUs);
    }
}

void InputPump::readAll(uint64_t nowUs) {
    char buffer[4096];
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n > 0)
        feed(std::string_view(buffer, static_cast<size_t>(n)), nowUs);
    else if (n == 0 || (errno != EINTR && errno != EAGAIN))
        ended_ = true;
}

std::deque<InputEvent> InputPump::take() {
    std::deque<InputEvent> taken;
    taken.swap(decoded_);
    return taken;
}

void InputPump::settle(uint64_t nowUs) {
    decoder_.expire(ended_ ? UINT64_MAX / 2 : nowUs);
    collect();
}

void InputPump::settleAll() {
    decoder_.expire(UINT64_MAX / 2);
    collect();
}

void InputPump::offerTo(machine::FrontPanel& panel) {
    for (const InputEvent& e : decoded_)
        panel.offer(e);
    decoded_.clear();
}

}  // namespace frontend
