#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "machine/devices/host_printout.h"
#include "machine/devices/printer.h"
#include "tests/support/temp_directory.h"
#include "tests/support/test_machine.h"

using machine::HostPrintout;
using machine::Printer;
using testing_support::TempDirectory;
using testing_support::TestMachine;

namespace {

machine::MachineConfig printingTo(const std::string& target, bool ownFileOnly = false,
                                  const std::string& keepOut = {}) {
    machine::MachineConfig config = testing_support::virtualConfig();
    config.printer.target = target;
    config.printer.ownFileOnly = ownFileOnly;
    config.printer.keepOut = keepOut;
    return config;
}

Printer::Printed print(TestMachine& tm, const std::string& text) {
    return tm->printer().print(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

uint8_t biosStatus(TestMachine& tm) {
    return testing_support::callInterrupt(tm.machine(), 0x17, 0x0200).ah();
}

// A file is appended to, each byte as it is printed: what the program printed is there even
// while its printout goes on.
TEST(PrinterTargets, AFileIsAppendedToAsThePrinterTakesEachByte) {
    TempDirectory dir;
    dir.write("LPT1.PRN", "earlier\r\n");
    TestMachine tm(printingTo(dir.file("LPT1.PRN")));
    EXPECT_EQ(print(tm, "page one\r\n").taken, 10u);
    EXPECT_TRUE(tm->printer().printoutOpen());
    EXPECT_EQ(dir.read("LPT1.PRN"), "earlier\r\npage one\r\n");
    tm->printer().endPrintout();
    print(tm, "\f");
    EXPECT_EQ(dir.read("LPT1.PRN"), "earlier\r\npage one\r\n\f");
    EXPECT_EQ(tm->printer().output(), "") << "nothing is kept in memory";
}

TEST(PrinterTargets, AStatusQueryMakesNoFile) {
    TempDirectory dir;
    TestMachine tm(printingTo(dir.file("LPT1.PRN")));
    EXPECT_EQ(biosStatus(tm), 0x90);
    EXPECT_FALSE(std::filesystem::exists(dir.file("LPT1.PRN")));
}

// A target that cannot be opened is a printer that is not ready: off line to a status query,
// a time-out when printing; once it can be opened the printer prints.
TEST(PrinterTargets, ATargetThatCannotBeOpenedIsNotReady) {
    TempDirectory dir;
    const std::string missing = dir.file("spool") + "/LPT1.PRN";
    const std::string fifo = dir.file("nobody-reads");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& target : {missing, fifo, dir.path()}) {
        SCOPED_TRACE(target);
        TestMachine tm(printingTo(target));
        EXPECT_EQ(biosStatus(tm), 0x08);
        const Printer::Printed p = print(tm, "x");
        EXPECT_EQ(p.taken, 0u);
        EXPECT_EQ(p.status, 0x09);
        EXPECT_EQ(biosStatus(tm), 0x08);
    }
    TestMachine tm(printingTo(missing));
    EXPECT_EQ(print(tm, "x").taken, 0u);
    std::filesystem::create_directory(dir.file("spool"));
    EXPECT_EQ(testing_support::callInterrupt(tm.machine(), 0x17, 0x0100).ah(), 0x90);
    EXPECT_EQ(print(tm, "x").taken, 1u);
    EXPECT_EQ(dir.read("spool/LPT1.PRN"), "x");
}

// A device file is written to as it stands: here a FIFO with a reader, as a printer's device
// would be.
TEST(PrinterTargets, ADeviceFileGetsTheBytes) {
    TempDirectory dir;
    const std::string fifo = dir.file("lp0");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    TestMachine tm(printingTo(fifo));
    EXPECT_EQ(biosStatus(tm), 0x90);
    EXPECT_EQ(print(tm, "to the device").taken, 13u);
    char got[32] = {};
    EXPECT_EQ(read(reader, got, sizeof got), 13);
    EXPECT_STREQ(got, "to the device");
    close(reader);
}

// "|COMMAND" runs the command once a printout, with the printout as its input; it has read
// it all by the time the printout has ended.
TEST(PrinterTargets, ACommandGetsEachPrintoutOnItsInput) {
    TempDirectory dir;
    const std::string out = dir.file("out.txt");
    TestMachine tm(printingTo("|cat >> '" + out + "'; echo END >> '" + out + "'"));
    EXPECT_EQ(biosStatus(tm), 0x90);
    tm.run([&] {
        print(tm, "first ");
        print(tm, "printout\n");
    });
    EXPECT_EQ(dir.read("out.txt"), "first printout\nEND\n");
    print(tm, "second\n");
    tm->delay(Printer::idleEndUs);
    EXPECT_EQ(dir.read("out.txt"), "first printout\nEND\nsecond\nEND\n");
}

bool sigpipePending() {
    sigset_t pending;
    sigpending(&pending);
    return sigismember(&pending, SIGPIPE) == 1;
}

// A command that ends before it has read its printout is a write fault, not the end of the
// program (as SIGPIPE would make it). Resetting the printer clears it for a new try. The bytes
// go one at a time, so the pipe never fills: the write itself meets the missing reader. The
// SIGPIPE the write raised is taken back; one the program had pending already stays.
TEST(PrinterTargets, ACommandThatStopsReadingIsAWriteFault) {
    sigset_t pipe, before;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &pipe, &before), 0);
    for (const bool pendingBefore : {false, true}) {
        SCOPED_TRACE(pendingBefore ? "a SIGPIPE pending before" : "none pending");
        if (pendingBefore)
            raise(SIGPIPE);
        TestMachine tm(printingTo("|exit 0"));
        Printer::Printed p;
        for (int i = 0; i < 500 && (p = print(tm, "x")).taken == 1; ++i)
            usleep(10'000);
        EXPECT_EQ(p.taken, 0u);
        EXPECT_EQ(p.status, 0x98);
        EXPECT_EQ(biosStatus(tm), 0x98);
        EXPECT_FALSE(tm->printer().printoutOpen());
        EXPECT_EQ(testing_support::callInterrupt(tm.machine(), 0x17, 0x0100).ah(), 0x90);
        EXPECT_EQ(sigpipePending(), pendingBefore);
        const timespec now{0, 0};
        while (sigtimedwait(&pipe, nullptr, &now) == SIGPIPE) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

// A target that takes nothing for too long is a printer busy for too long.
TEST(PrinterTargets, ATargetThatTakesNothingTimesOut) {
    TempDirectory dir;
    const std::string fifo = dir.file("stalled");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const auto printout = HostPrintout::open(fifo, {}, 20);
    ASSERT_NE(printout, nullptr);
    const std::vector<uint8_t> bytes(4 << 20, 'x');
    const HostPrintout::Result r = printout->write(bytes.data(), bytes.size());
    EXPECT_EQ(r.outcome, HostPrintout::Outcome::TimedOut);
    EXPECT_GT(r.written, 0u);
    EXPECT_LT(r.written, bytes.size());
    close(reader);
}

// Whether a process has ended (a zombie that nobody reaps has too).
bool ended(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string pidField, name, state;
    return !(stat >> pidField >> name >> state) || state == "Z";
}

// A command that stalls, taking nothing until a write times out, is ended with everything it
// started when its printout ends, instead of running on after the program.
TEST(PrinterTargets, ACommandThatStalledIsEndedWithItsPrintout) {
    TempDirectory dir;
    const std::string pids = dir.file("pids");
    auto printout = HostPrintout::open(
        "|sleep 30 & echo $! > '" + pids + "'; sleep 30 & echo $! >> '" + pids + "'; wait", {}, 20);
    ASSERT_NE(printout, nullptr);
    std::vector<pid_t> started;
    for (int i = 0; i < 500 && started.size() < 2; ++i) {
        usleep(10'000);
        started.clear();
        std::ifstream in(pids);
        for (pid_t pid = 0; in >> pid;)
            started.push_back(pid);
    }
    ASSERT_EQ(started.size(), 2u);
    const std::vector<uint8_t> bytes(1 << 20, 'x');
    EXPECT_EQ(printout->write(bytes.data(), bytes.size()).outcome, HostPrintout::Outcome::TimedOut);
    const auto before = std::chrono::steady_clock::now();
    printout.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(4))
        << "the command was waited for instead of ended";
    // The shell is waited for; its children end as the signal reaches them.
    for (const pid_t pid : started) {
        for (int i = 0; i < 100 && !ended(pid); ++i)
            usleep(10'000);
        EXPECT_TRUE(ended(pid)) << pid;
    }
}

// The reading end of a fifo a case made, closed after the case.
int fifoReader = -1;

// The host's own target, a name in a folder others may write to, is taken only as a regular
// file of the user's own with one name, reached without a link; anything else is a printer
// that is not ready, and nothing is written anywhere. Each stand-in is made by `place` in a
// folder that also holds the file an attacker would aim at.
TEST(PrinterTargets, TheHostsOwnTargetIsOnlyAPlainFileOfTheUsersOwn) {
    struct Case {
        const char* name;
        void (*place)(const TempDirectory& dir);
        bool ready;
    };
    const Case cases[] = {
        {"no file yet", [](const TempDirectory&) {}, true},
        {"a file of the user's own", [](const TempDirectory& d) { d.write("LPT1.PRN", "x"); },
         true},
        {"a link to a file",
         [](const TempDirectory& d) {
             ASSERT_EQ(symlink(d.file("victim").c_str(), d.file("LPT1.PRN").c_str()), 0);
         },
         false},
        {"a link to nothing",
         [](const TempDirectory& d) {
             ASSERT_EQ(symlink(d.file("made-by-us").c_str(), d.file("LPT1.PRN").c_str()), 0);
         },
         false},
        {"a second name of a file",
         [](const TempDirectory& d) {
             ASSERT_EQ(link(d.file("victim").c_str(), d.file("LPT1.PRN").c_str()), 0);
         },
         false},
        {"a fifo", [](const TempDirectory& d) { mkfifo(d.file("LPT1.PRN").c_str(), 0666); }, false},
        {"a fifo someone reads, which the open would reach",
         [](const TempDirectory& d) {
             mkfifo(d.file("LPT1.PRN").c_str(), 0666);
             fifoReader = open(d.file("LPT1.PRN").c_str(), O_RDONLY | O_NONBLOCK);
             ASSERT_GE(fifoReader, 0);
         },
         false},
        {"a directory", [](const TempDirectory& d) { mkdir(d.file("LPT1.PRN").c_str(), 0777); },
         false},
        {"another user's file",
         [](const TempDirectory& d) {
             d.write("LPT1.PRN", "x");
             ASSERT_EQ(chown(d.file("LPT1.PRN").c_str(), geteuid() + 1, getegid()), 0)
                 << "changing a file's owner needs root";
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "another user's file" && geteuid() != 0)
            continue;
        TempDirectory dir;
        dir.write("victim", "victim's own\n");
        c.place(dir);
        TestMachine tm(printingTo(dir.file("LPT1.PRN"), true));
        EXPECT_EQ(biosStatus(tm), c.ready ? 0x90 : 0x08);
        EXPECT_EQ(print(tm, "printed").taken, c.ready ? 7u : 0u);
        tm->printer().endPrintout();
        EXPECT_EQ(dir.read("victim"), "victim's own\n");
        EXPECT_FALSE(std::filesystem::exists(dir.file("made-by-us")));
        if (fifoReader >= 0) {
            char got[8];
            EXPECT_LE(read(fifoReader, got, sizeof got), 0) << "nothing reached the fifo";
            close(fifoReader);
            fifoReader = -1;
        }
        if (c.ready) {
            EXPECT_TRUE(dir.read("LPT1.PRN").ends_with("printed"));
            struct stat st {};
            ASSERT_EQ(stat(dir.file("LPT1.PRN").c_str(), &st), 0);
            if (std::string(c.name) == "no file yet") {
                EXPECT_EQ(st.st_mode & 0777, 0600u) << "a new printout is its owner's alone";
            }
        }
    }
}

// The name is looked at before the open and what was opened after it, yet a link put in its
// place between the two must not be followed: here a thread swaps a plain file of the user's
// own and a link to the victim back and forth under the name while printouts open it.
TEST(PrinterTargets, TheHostsOwnTargetIsNotFollowedThroughALinkSwappedIn) {
    TempDirectory dir;
    dir.write("victim", "victim's own\n");
    dir.write("LPT1.PRN", "");
    ASSERT_EQ(symlink(dir.file("victim").c_str(), dir.file("swap").c_str()), 0);
    std::atomic<bool> done{false};
    std::thread swapper([&] {
        while (!done)
            renameat2(AT_FDCWD, dir.file("LPT1.PRN").c_str(), AT_FDCWD, dir.file("swap").c_str(),
                      RENAME_EXCHANGE);
    });
    // Without the guard the victim is printed into within a few thousand opens; the loop ends
    // there, or after many times that many.
    const machine::PrintoutRules own{true, {}};
    for (int i = 0; i < 100000 && (i % 100 != 0 || dir.read("victim") == "victim's own\n"); ++i) {
        if (const auto printout = HostPrintout::open(dir.file("LPT1.PRN"), own, 0)) {
            const uint8_t byte = 'x';
            printout->write(&byte, 1);
        }
    }
    done = true;
    swapper.join();
    EXPECT_EQ(dir.read("victim"), "victim's own\n");
}

// A target the user named is taken as it stands: through a link, as here, or a device.
TEST(PrinterTargets, ANamedTargetMayBeALink) {
    TempDirectory dir;
    dir.write("pages", "");
    ASSERT_EQ(symlink(dir.file("pages").c_str(), dir.file("printer").c_str()), 0);
    TestMachine tm(printingTo(dir.file("printer")));
    EXPECT_EQ(print(tm, "through the link").taken, 16u);
    EXPECT_EQ(dir.read("pages"), "through the link");
}

// The document shown is never printed into, however the target reaches it: by its own name,
// through a link the user named, or as the host's own target.
TEST(PrinterTargets, TheShownDocumentIsNeverTheTarget) {
    TempDirectory dir;
    dir.write("SHOWN.DOC", "the document\n");
    ASSERT_EQ(symlink(dir.file("SHOWN.DOC").c_str(), dir.file("link").c_str()), 0);
    const struct {
        std::string target;
        bool ownFileOnly;
    } cases[] = {
        {dir.file("SHOWN.DOC"), false}, {dir.file("link"), false}, {dir.file("SHOWN.DOC"), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        TestMachine tm(printingTo(c.target, c.ownFileOnly, dir.file("SHOWN.DOC")));
        EXPECT_EQ(biosStatus(tm), 0x08);
        EXPECT_EQ(print(tm, "printed").taken, 0u);
        EXPECT_EQ(dir.read("SHOWN.DOC"), "the document\n");
    }
    TestMachine other(printingTo(dir.file("LPT1.PRN"), true, dir.file("SHOWN.DOC")));
    EXPECT_EQ(print(other, "printed").taken, 7u) << "any other file is printed into";
}

// A printout holds its target's lock from its first byte to its end: another process's
// printer is busy to a status query meanwhile, and one that starts printing waits for the lock
// (here, until the child ends its printout after a fifth of a second), so the two printouts
// lie one after the other, whole.
TEST(PrinterTargets, APrintoutLocksItsTargetUntilItEnds) {
    TempDirectory dir;
    const std::string target = dir.file("LPT1.PRN");
    int started[2];
    ASSERT_EQ(pipe(started), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TestMachine tm(printingTo(target, true));
        print(tm, "first printout, ");
        (void)!write(started[1], "s", 1);
        usleep(200'000);
        print(tm, "whole\n");
        tm->printer().endPrintout();
        _exit(0);
    }
    close(started[1]);
    char c = 0;
    ASSERT_EQ(read(started[0], &c, 1), 1);
    TestMachine tm(printingTo(target, true));
    EXPECT_EQ(biosStatus(tm), 0x08) << "busy while the other printout goes on";
    EXPECT_EQ(print(tm, "second printout\n").taken, 16u);
    tm->printer().endPrintout();
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(dir.read("LPT1.PRN"), "first printout, whole\nsecond printout\n");
    close(started[0]);
}

// A lock that stays taken past the wait is a printer that cannot be opened, once the wait is
// over and not long after.
TEST(PrinterTargets, ATargetLockedTooLongIsNotOpened) {
    TempDirectory dir;
    dir.write("LPT1.PRN", "");
    const int holder = open(dir.file("LPT1.PRN").c_str(), O_RDONLY);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(HostPrintout::open(dir.file("LPT1.PRN"), {}, 50), nullptr);
    const auto waited = std::chrono::steady_clock::now() - before;
    EXPECT_GE(waited, std::chrono::milliseconds(50));
    EXPECT_LT(waited, std::chrono::milliseconds(1000));
    close(holder);
    EXPECT_NE(HostPrintout::open(dir.file("LPT1.PRN"), {}, 50), nullptr);
}

// A look at whether the target is free shares its lock: another process's printer looking at
// the same moment is no printout, and this one is ready all the same.
TEST(PrinterTargets, ALookIsNoPrintoutToAnotherLook) {
    TempDirectory dir;
    dir.write("LPT1.PRN", "");
    const int looker = open(dir.file("LPT1.PRN").c_str(), O_RDONLY);
    ASSERT_EQ(flock(looker, LOCK_SH), 0);
    TestMachine tm(printingTo(dir.file("LPT1.PRN"), true));
    EXPECT_EQ(biosStatus(tm), 0x90);
    close(looker);
}

}  // namespace
