// The session's request that a too small terminal grow, and the size put back at the end.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>

#include "frontend/terminal_session.h"
#include "tests/frontend/pty.h"

namespace {

using testing_support::Pty;

struct Size {
    int columns = 0, rows = 0;
};

struct ResizeCase {
    const char* what;
    Size start;
    Size later;  // what the terminal is made after the first look (0x0: left as it is)
    bool terminalTakesIt;
    Size userMakesIt;  // the user's own resize afterwards (0x0: none)
    std::string asked, putBack;
};

// As a terminal that resizes itself does: its new size, then SIGWINCH.
void resizeTo(Pty& pty, frontend::TerminalSession& session, Size size) {
    pty.resize(size.columns, size.rows);
    kill(getpid(), SIGWINCH);
    session.takeResize();
}

TEST(TerminalSessionTest, ATooSmallTerminalIsAskedToGrowOnceAndGetsItsSizeBack) {
    const ResizeCase cases[] = {
        {"80x24, taken", {80, 24}, {}, true, {}, "\x1b[8;25;80t", "\x1b[8;24;80t"},
        {"wider and lower keeps its width",
         {100, 20},
         {},
         true,
         {},
         "\x1b[8;25;100t",
         "\x1b[8;20;100t"},
        {"ignored, as tmux does", {80, 24}, {}, false, {}, "\x1b[8;25;80t", ""},
        {"resized by the user since: theirs", {80, 24}, {}, true, {90, 30}, "\x1b[8;25;80t", ""},
        {"large enough", {80, 25}, {}, false, {}, "", ""},
        {"made smaller after the first look", {80, 25}, {70, 20}, false, {}, "", ""},
    };
    for (const ResizeCase& c : cases) {
        SCOPED_TRACE(c.what);
        Pty pty(c.start.columns, c.start.rows);
        frontend::TerminalSession session(pty.terminalFd(), pty.terminalFd(), false);
        session.sizeFor(80, 25);
        if (c.later.columns != 0) {
            resizeTo(pty, session, c.later);
            session.sizeFor(80, 25);
        }
        std::string out = pty.output();
        EXPECT_EQ(out.find("\x1b[8;") == std::string::npos, c.asked.empty());
        if (!c.asked.empty()) {
            EXPECT_NE(out.find(c.asked), std::string::npos) << out;
        }
        if (c.terminalTakesIt) {
            resizeTo(pty, session, {std::max(c.start.columns, 80), 25});
        }
        if (c.userMakesIt.columns != 0) {
            resizeTo(pty, session, c.userMakesIt);
        }
        session.sizeFor(80, 25);
        EXPECT_EQ(pty.output().find("\x1b[8;"), std::string::npos) << "asked twice";

        session.restore();
        out = pty.output();
        if (c.putBack.empty()) {
            EXPECT_EQ(out.find("\x1b[8;"), std::string::npos) << out;
        } else {
            EXPECT_NE(out.find(c.putBack), std::string::npos) << out;
        }
    }
}

}  // namespace
