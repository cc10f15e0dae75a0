#include "machine/devices/print_command.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace machine {

namespace {

constexpr int waitLimitMs = 5000;

// The command starts with every signal at its default and none blocked, whatever the host
// set for itself (a SIGPIPE ignored, a handler for the terminal's signals).
struct SpawnAttributes {
    posix_spawnattr_t attributes;
    SpawnAttributes() {
        posix_spawnattr_init(&attributes);
        sigset_t all, none;
        sigfillset(&all);
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setsigmask(&attributes, &none);
        // A group of its own, so that a command that stalls can be ended with all it started
        // (a pipeline of the shell's).
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setflags(
            &attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attributes); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
};

// Standard input from the pipe, standard output and error to /dev/null.
struct SpawnFiles {
    posix_spawn_file_actions_t actions;
    explicit SpawnFiles(int readEnd) {
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, readEnd, STDIN_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    ~SpawnFiles() { posix_spawn_file_actions_destroy(&actions); }
    SpawnFiles(const SpawnFiles&) = delete;
    SpawnFiles& operator=(const SpawnFiles&) = delete;
};

void sleepMs(long ms) {
    const timespec pause{0, ms * 1'000'000};
    nanosleep(&pause, nullptr);
}

// Whether the command ended within the wait limit (or cannot be waited for).
bool waitForEnd(const PrintCommand& command) {
    for (int waited = 0; waited < waitLimitMs; ++waited) {
        const pid_t done = waitpid(command.pid, nullptr, WNOHANG);
        if (done == command.pid || (done < 0 && errno != EINTR))
            return true;
        if (done == 0)
            sleepMs(1);
    }
    return false;
}

void closeInput(PrintCommand& command) {
    if (command.input >= 0)
        ::close(command.input);
    command.input = -1;
}

}  // namespace

std::optional<PrintCommand> startPrintCommand(const std::string& command) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return std::nullopt;
    const SpawnAttributes attributes;
    const SpawnFiles files(ends[0]);
    const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, "/bin/sh", &files.actions, &attributes.attributes,
                                   const_cast<char* const*>(argv), environ);
    ::close(ends[0]);
    if (failed != 0) {
        ::close(ends[1]);
        return std::nullopt;
    }
    fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) | O_NONBLOCK);
    return PrintCommand{ends[1], pid};
}

void finishPrintCommand(PrintCommand& command) {
    closeInput(command);
    if (command.pid > 0)
        waitForEnd(command);
    command.pid = -1;
}

void stopPrintCommand(PrintCommand& command) {
    closeInput(command);
    if (command.pid > 0) {
        kill(-command.pid, SIGTERM);
        if (!waitForEnd(command)) {
            kill(-command.pid, SIGKILL);
            waitpid(command.pid, nullptr, 0);
        }
    }
    command.pid = -1;
}

}  // namespace machine
