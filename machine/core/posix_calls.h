#pragma once
#include <pthread.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

namespace machine {

// A system call that a signal may interrupt, made again until it is not: its result, with
// errno set as the call left it.
template <class Call>
auto retryOnInterrupt(Call call) {
    for (;;) {
        const auto result = call();
        if (result >= 0 || errno != EINTR)
            return result;
    }
}

// Reads up to `count` bytes of the file at `offset`, through interruptions by signals.
inline ssize_t readAt(int fd, uint8_t* to, size_t count, uint64_t offset) {
    return retryOnInterrupt([&] { return ::pread(fd, to, count, static_cast<off_t>(offset)); });
}

// While one of these lives, the thread takes no signals, nor do the threads it starts: signals
// are the main thread's to take, since a helper that took one would run the front end's
// handler beside the thread it restores the terminal from.
class SignalsBlocked {
  public:
    SignalsBlocked() {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &before_);
    }
    ~SignalsBlocked() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
    SignalsBlocked(const SignalsBlocked&) = delete;
    SignalsBlocked& operator=(const SignalsBlocked&) = delete;

  private:
    sigset_t before_;
};

}  // namespace machine
