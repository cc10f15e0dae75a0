#pragma once
#include <cerrno>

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

}  // namespace machine
