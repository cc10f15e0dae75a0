// The session's request that a too small terminal grow, the size put back at the end, and
// the notice's advice where it stays small.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "frontend/size_advice.h"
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

// The notice's advice names the way out that works where the program runs, and only as far as
// the terminal holds it: a line wider than the terminal would wrap over the notice.
TEST(SizeAdviceTest, TheWayOutOfThisTerminalAsFarAsItFits) {
    struct Case {
        const char* what;
        const char* variable;
        frontend::TerminalSize size;
        int lines;
        const char* shows;
    };
    const Case cases[] = {
        {"tmux", "TMUX", {80, 23}, 3, "tmux resize-window -y 25"},
        {"xterm", "XTERM_VERSION", {80, 24}, 2, "allowWindowOps: true"},
        {"anywhere else", nullptr, {80, 24}, 2, "Make the window 80x25 or larger"},
        {"four rows: one line", nullptr, {80, 4}, 1, "Make the window"},
        {"too narrow for any", "TMUX", {40, 20}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string advice =
            frontend::sizeAdvice(c.size, 80, 25, [&c](const char* name) -> const char* {
                return c.variable != nullptr && std::string_view(name) == c.variable ? "1"
                                                                                     : nullptr;
            });
        size_t lines = 0, from = 0;
        while ((from = advice.find("\r\n", from)) != std::string::npos) {
            const size_t end = advice.find("\r\n", from + 2);
            const size_t width = (end == std::string::npos ? advice.size() : end) - from - 2;
            EXPECT_LE(width, static_cast<size_t>(c.size.columns));
            ++lines;
            from += 2;
        }
        EXPECT_EQ(lines, static_cast<size_t>(c.lines)) << advice;
        EXPECT_NE(advice.find(c.shows), std::string::npos) << advice;
    }
}
