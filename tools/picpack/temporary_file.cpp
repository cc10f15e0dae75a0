#include "tools/picpack/temporary_file.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "tools/picpack/pack_error.h"

namespace picpack {

namespace {

// Every signal whose default action ends the process and that a handler can catch.
constexpr int endingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP,   SIGABRT,
                                 SIGBUS,  SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2,   SIGPIPE,
                                 SIGALRM, SIGTERM, SIGXCPU,   SIGXFSZ, SIGVTALRM, SIGPROF,
                                 SIGIO,   SIGSYS,  SIGSTKFLT, SIGPWR};

// What the handler removes: a name in static storage, set while the signals are blocked.
char pendingName[4096];
struct sigaction before[std::size(endingSignals)];

void removeAndEnd(int signal) {
    if (pendingName[0] != '\0')
        ::unlink(pendingName);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

sigset_t endingSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const int s : endingSignals)
        sigaddset(&set, s);
    return set;
}

// Blocks the ending signals for as long as it lives.
class SignalsHeld {
  public:
    SignalsHeld() {
        const sigset_t set = endingSet();
        sigprocmask(SIG_BLOCK, &set, &old_);
    }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

  private:
    sigset_t old_;
};

void guard(const std::string& name) {
    std::snprintf(pendingName, sizeof pendingName, "%s", name.c_str());
    struct sigaction handler {};
    handler.sa_handler = removeAndEnd;
    handler.sa_mask = endingSet();
    for (size_t i = 0; i < std::size(endingSignals); ++i)
        sigaction(endingSignals[i], &handler, &before[i]);
}

void unguard() {
    pendingName[0] = '\0';
    for (size_t i = 0; i < std::size(endingSignals); ++i)
        sigaction(endingSignals[i], &before[i], nullptr);
}

}  // namespace

TemporaryFile::TemporaryFile(const std::string& path) : name_(path + ".XXXXXX") {
    if (name_.size() >= sizeof pendingName)
        throw PackError("cannot write " + path + ": " + std::strerror(ENAMETOOLONG));
    const SignalsHeld held;
    fd_ = mkstemp(name_.data());
    if (fd_ < 0)
        throw PackError("cannot write " + path + ": " + std::strerror(errno));
    guard(name_);
}

TemporaryFile::~TemporaryFile() {
    const SignalsHeld held;
    if (fd_ >= 0)
        ::close(fd_);
    if (!renamed_)
        ::unlink(name_.c_str());
    unguard();
}

int TemporaryFile::closeAndRename(const std::string& path) {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        return errno;
    const SignalsHeld held;
    if (std::rename(name_.c_str(), path.c_str()) != 0)
        return errno;
    renamed_ = true;
    return 0;
}

}  // namespace picpack
