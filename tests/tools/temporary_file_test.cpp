#include "tools/picpack/temporary_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/temp_directory.h"

namespace {

using testing_support::TempDirectory;

// A packer ended by a signal while its temporary file exists leaves nothing behind and ends as
// that signal. The child makes the file, tells its name and waits to be signalled.
TEST(TemporaryFile, IsRemovedWhenASignalEndsTheProcess) {
    for (const int signal :
         {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGALRM, SIGXFSZ, SIGXCPU, SIGSEGV}) {
        SCOPED_TRACE(strsignal(signal));
        TempDirectory dir;
        int told[2];
        ASSERT_EQ(pipe(told), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            picpack::TemporaryFile file(dir.file("OUT.EXE"));
            const std::string name = file.name() + "\n";
            (void)!write(told[1], name.data(), name.size());
            for (;;)
                pause();
        }
        close(told[1]);
        char name[4096] = {};
        ASSERT_GT(read(told[0], name, sizeof name - 1), 0);
        close(told[0]);
        std::string made(name);
        made.pop_back();
        EXPECT_TRUE(std::filesystem::exists(made));
        kill(child, signal);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_FALSE(std::filesystem::exists(made));
    }
}

// Renamed into place it stays; the handlers are the process's own again afterwards.
TEST(TemporaryFile, StaysOnceRenamedAndGivesTheSignalsBack) {
    TempDirectory dir;
    {
        picpack::TemporaryFile file(dir.file("OUT.EXE"));
        EXPECT_EQ(file.closeAndRename(dir.file("OUT.EXE")), 0);
    }
    EXPECT_TRUE(std::filesystem::exists(dir.file("OUT.EXE")));
    struct sigaction now {};
    sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
    { picpack::TemporaryFile dropped(dir.file("OTHER.EXE")); }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

}  // namespace
