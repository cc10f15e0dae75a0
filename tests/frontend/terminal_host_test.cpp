#include "frontend/terminal_host.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "frontend/profile_detection.h"
#include "frontend/terminal_probe.h"
#include "machine/core/machine.h"
#include "machine/dos/critical_error.h"
#include "runtime/program.h"
#include "tests/frontend/emulated_terminal.h"
#include "tests/frontend/pty.h"
#include "tests/support/test_machine.h"
#include "tui/input/case_converter.h"
#include "tui/input/key_input.h"
#include "tui/input/mouse.h"

namespace {

using frontend::TerminalHost;
using frontend::TerminalHostOptions;
using testing_support::EmulatedTerminal;
using testing_support::Pty;

class FakeMouse : public machine::MouseDriver {
  public:
    bool installed() const override { return true; }
    bool cursorShown() const override { return true; }
    void moveToCell(uint8_t column, uint8_t row) override {
        lastColumn = column;
        lastRow = row;
    }
    void setButtons(uint8_t b) override { buttons = b; }
    int lastColumn = -1, lastRow = -1, buttons = -1;
};

class TerminalHostTest : public ::testing::Test {
  protected:
    explicit TerminalHostTest(machine::MouseKind mouse = machine::MouseKind::None) {
        TerminalHostOptions options;
        options.inputFd = options.outputFd = pty.terminalFd();
        options.handleSignals = false;
        options.profile = frontend::TerminalProfile{};
        host = std::make_unique<TerminalHost>(options);
        machine::MachineConfig config = testing_support::virtualConfig();
        config.mouse = mouse;
        pc = std::make_unique<machine::Machine>(config, *host);
    }
    void putText(int column, int row, const std::string& text, uint8_t attr = 0x1E) {
        for (size_t i = 0; i < text.size(); ++i) {
            uint8_t* cell = pc->at(0xB800, static_cast<uint16_t>((row * 80 + column + i) * 2));
            cell[0] = static_cast<uint8_t>(text[i]);
            cell[1] = attr;
        }
    }
    // Waits for a key as the keyboard BIOS does, but gives up after two seconds instead of
    // hanging the test.
    void waitForKey() {
        for (int i = 0; i < 10 && pc->keyboard().empty(); ++i)
            host->waitForKey(pc->panel());
    }
    // Waits long enough that the next wait draws.
    void nextFrame() { host->delay(pc->panel(), TerminalHost::frameUs + 1000); }

    // Runs one wait of the program on a thread of its own, since on a small terminal the wait
    // does not return until the terminal is big enough. Gives the exit code if the wait ended
    // the program instead.
    std::future<std::optional<int>> inBackground(std::function<void()> wait) {
        return std::async(std::launch::async, [wait]() -> std::optional<int> {
            try {
                wait();
            } catch (const machine::ProgramExit& e) {
                return e.code;
            }
            return std::nullopt;
        });
    }
    // The terminal takes this size and tells the host, as SIGWINCH does for the process in
    // the terminal's foreground (which the test is not).
    void resizeTerminal(int columns, int rows) {
        pty.resize(columns, rows);
        kill(getpid(), SIGWINCH);
    }

    Pty pty{80, 25};
    std::unique_ptr<TerminalHost> host;
    std::unique_ptr<machine::Machine> pc;
    EmulatedTerminal term;
};

TEST_F(TerminalHostTest, TerminalIsRawWhileRunningAndRestoredAfter) {
    EXPECT_EQ(pty.modes().c_lflag & (ICANON | ECHO), 0u);
    host->restore();
    EXPECT_EQ(pty.modes().c_lflag & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO));
    EXPECT_TRUE(pty.output().ends_with(frontend::terminalDefaults));
}

TEST_F(TerminalHostTest, KeysFromTheTerminalReachTheKeyboardBuffer) {
    pty.type("\x1b[15;5~");
    waitForKey();
    ASSERT_EQ(pc->keyboard().size(), 1u);
    EXPECT_EQ(pc->keyboard().front().scan, 0x62);
    pc->keyboard().clear();

    pty.type("\x1b");  // Esc alone: known only when nothing follows
    waitForKey();
    ASSERT_EQ(pc->keyboard().size(), 1u);
    EXPECT_EQ(pc->keyboard().front().ch, 0x1B);
}

// What the program has not taken stays in the terminal's input queue, for the shell after it:
// a wait for a key reads one key (a sequence whole), a delay reads nothing.
TEST_F(TerminalHostTest, OnlyTheKeysTheProgramTakesAreRead) {
    pty.type("a\x1b[Bbc");
    waitForKey();
    ASSERT_EQ(pc->keyboard().size(), 1u);
    EXPECT_EQ(pc->keyboard().pop().ch, 'a');
    waitForKey();
    ASSERT_EQ(pc->keyboard().size(), 1u);
    EXPECT_EQ(pc->keyboard().pop().scan, 0x50);
    host->delay(pc->panel(), 2 * frontend::InputDecoder::escapeTimeoutUs);
    EXPECT_TRUE(pc->keyboard().empty());
    char rest[8] = {};
    struct pollfd pfd {
        pty.terminalFd(), POLLIN, 0
    };
    ASSERT_EQ(poll(&pfd, 1, 100), 1);
    const ssize_t n = read(pty.terminalFd(), rest, sizeof rest);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(rest, static_cast<size_t>(n)), "bc");
}

TEST_F(TerminalHostTest, WaitsDrawTheScreen) {
    putText(3, 2, "on screen");
    host->idle(pc->panel());
    term.feed(pty.output());
    EXPECT_EQ(term.text(3, 2, 9), U"on screen");

    putText(3, 2, "changed  ");
    nextFrame();
    term.feed(pty.output());
    EXPECT_EQ(term.text(3, 2, 9), U"changed  ");
}

using namespace std::chrono_literals;

bool stillWaiting(const std::future<std::optional<int>>& wait) {
    return wait.wait_for(0s) == std::future_status::timeout;
}

TEST_F(TerminalHostTest, NoticeInPlaceOfTheScreenWhileTheTerminalIsTooSmall) {
    pty.resize(60, 20);
    putText(0, 0, "hidden");
    auto wait = inBackground([&] { host->idle(pc->panel()); });
    const std::string notice = pty.output();
    EXPECT_NE(notice.find("docview needs a terminal of at least 80x25;\r\nthis one is 60x20.\r\n"
                          "Waiting; keys are ignored, Ctrl+C quits."),
              std::string::npos);
    EXPECT_EQ(notice.find("hidden"), std::string::npos);
    EXPECT_TRUE(stillWaiting(wait)) << "the program goes on behind the notice";

    resizeTerminal(70, 20);  // still too small: a notice for the new size
    EXPECT_NE(pty.output().find("this one is 70x20."), std::string::npos);

    resizeTerminal(80, 25);
    ASSERT_EQ(wait.wait_for(2s), std::future_status::ready);
    term.feed(notice + pty.output());
    EXPECT_EQ(term.text(0, 0, 6), U"hidden");
    EXPECT_EQ(term.ch(30, 0), U' ') << "the notice is gone";
}

TEST_F(TerminalHostTest, NoticeLeavesOutWhatDoesNotFit) {
    pty.resize(30, 2);
    auto wait = inBackground([&] { host->idle(pc->panel()); });
    const std::string notice = pty.output();
    EXPECT_NE(notice.find("this one is 30x2."), std::string::npos);
    EXPECT_EQ(notice.find("Ctrl+C"), std::string::npos);
    resizeTerminal(80, 25);
    ASSERT_EQ(wait.wait_for(2s), std::future_status::ready);
}

// Shrunk in the middle of a delay, the terminal holds the delay and the virtual clock: once the
// terminal fits again the delay runs out its time, and what was typed at the notice is gone.
TEST_F(TerminalHostTest, AHeldWaitLosesNeitherTimeNorAKeyTypedBlind) {
    constexpr uint64_t delayUs = 200'000;
    const uint64_t clockBefore = pc->clock().elapsedUs();
    const auto realBefore = std::chrono::steady_clock::now();
    auto wait = inBackground([&] { host->delay(pc->panel(), delayUs); });
    std::this_thread::sleep_for(50ms);
    resizeTerminal(60, 20);
    EXPECT_NE(pty.output().find("this one is 60x20."), std::string::npos);
    pty.type("x\x1b");  // a key and a lone Esc, whose timeout runs out during the hold
    std::this_thread::sleep_for(400ms);
    EXPECT_TRUE(stillWaiting(wait)) << "the delay ran out behind the notice";

    resizeTerminal(80, 25);
    ASSERT_EQ(wait.wait_for(2s), std::future_status::ready);
    const auto realUs = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now() - realBefore)
                            .count();
    EXPECT_GE(static_cast<uint64_t>(realUs), delayUs + 400'000);
    const uint64_t clockUs = pc->clock().elapsedUs() - clockBefore;
    EXPECT_GE(clockUs, delayUs);
    EXPECT_LT(clockUs, delayUs + 200'000) << "the virtual clock ran on while held";

    host->delay(pc->panel(), 2 * frontend::InputDecoder::escapeTimeoutUs);
    EXPECT_TRUE(pc->keyboard().empty()) << "a key typed at the notice reached the program";
    pty.type("y");
    waitForKey();
    ASSERT_EQ(pc->keyboard().size(), 1u);
    EXPECT_EQ(pc->keyboard().front().ch, 'y');
}

TEST_F(TerminalHostTest, CtrlCAtTheNoticeEndsTheProgram) {
    pty.resize(60, 20);
    auto wait = inBackground([&] { host->waitForKey(pc->panel()); });
    (void)pty.output();
    pty.type("\x03");
    ASSERT_EQ(wait.wait_for(2s), std::future_status::ready);
    EXPECT_EQ(wait.get(), TerminalHost::interruptedExitCode);
    EXPECT_TRUE(pc->keyboard().empty());
}

TEST_F(TerminalHostTest, ProgramEndLeavesTheScreenAndTheCursorOnAFreshLine) {
    putText(0, 22, "last words");
    pc->video().cursorColumn = 10;
    pc->video().cursorRow = 22;
    pc->video().cursorStart = 0x20;  // hidden by the program
    host->programEnded(pc->panel(), 0);
    const std::string out = pty.output();
    term.feed(out);
    EXPECT_EQ(term.text(0, 22, 10), U"last words");
    EXPECT_EQ(term.cursor().row, 23);
    EXPECT_EQ(term.cursor().col, 0);
    EXPECT_TRUE(term.cursorVisible());
    EXPECT_TRUE(out.ends_with(frontend::terminalDefaults));
    EXPECT_NE(pty.modes().c_lflag & ICANON, 0u);
}

// A printer fault the user answers with Abort at DOS's prompt ends the program as any exit
// code does: the prompt is in the last screen and the terminal is restored.
TEST_F(TerminalHostTest, AProgramAbortedAtAPrinterFaultLeavesTheTerminalRestored) {
    machine::MachineConfig config = testing_support::virtualConfig();
    config.printer.state = machine::PrinterState::OffLine;
    pc.reset();
    pc = std::make_unique<machine::Machine>(config, *host);
    pty.type("a");
    const int code = pc->run([&] {
        constexpr uint16_t standardPrinter = 4;
        *pc->at(0x3000, 0) = 'x';
        machine::Registers r;
        r.ax = 0x4000;
        r.bx = standardPrinter;
        r.cx = 1;
        r.ds = 0x3000;
        pc->interrupt(0x21, r);
    });
    EXPECT_EQ(code, machine::abortExitCode(machine::driverNotReady));
    const std::string out = pty.output();
    term.feed(out);
    EXPECT_EQ(term.text(0, 1, 34), U"Not ready error writing device PRN");
    EXPECT_EQ(term.text(0, 2, 28), U"Abort, Retry, Ignore, Fail?a");
    EXPECT_TRUE(out.ends_with(frontend::terminalDefaults));
    EXPECT_NE(pty.modes().c_lflag & ICANON, 0u);
}

class TerminalHostWithMouseTest : public TerminalHostTest {
  protected:
    TerminalHostWithMouseTest() : TerminalHostTest(machine::MouseKind::ThreeButtons) {}
};

TEST_F(TerminalHostTest, NoMouseReportingWithoutADriver) {
    host->idle(pc->panel());
    EXPECT_EQ(pty.output().find(frontend::mouseReportingOn), std::string::npos);
}

TEST_F(TerminalHostWithMouseTest, MouseReportsReachTheDriver) {
    auto mouse = std::make_unique<FakeMouse>();
    FakeMouse* fake = mouse.get();
    pc->setMouseDriver(std::move(mouse));
    host->idle(pc->panel());
    EXPECT_NE(pty.output().find(frontend::mouseReportingOn), std::string::npos);

    pty.type("\x1b[<0;10;5M");
    host->idle(pc->panel());
    EXPECT_EQ(fake->lastColumn, 9);
    EXPECT_EQ(fake->lastRow, 4);
    EXPECT_EQ(fake->buttons, 1);

    host->restore();
    EXPECT_NE(pty.output().find(frontend::mouseReportingOff), std::string::npos);
}

TEST_F(TerminalHostWithMouseTest, MouseReportingOnlyWhileTheDriversCursorShows) {
    const auto call33 = [&](uint16_t ax) { testing_support::callInterrupt(*pc, 0x33, ax); };
    // What the last draw switched reporting to, if it switched at all.
    const auto reportingNow = [&]() -> std::optional<bool> {
        nextFrame();
        const std::string out = pty.output();
        const size_t on = out.rfind(frontend::mouseReportingOn);
        const size_t off = out.rfind(frontend::mouseReportingOff);
        if (on == std::string::npos && off == std::string::npos)
            return std::nullopt;
        return on != std::string::npos && (off == std::string::npos || on > off);
    };
    call33(0x0000);
    EXPECT_EQ(reportingNow(), std::nullopt) << "installed but hidden: the terminal keeps the mouse";
    call33(0x0001);
    EXPECT_EQ(reportingNow(), true);
    call33(0x0002);
    EXPECT_EQ(reportingNow(), false);
    call33(0x0001);
    EXPECT_EQ(reportingNow(), true);
    call33(0x0000);  // a reset hides the cursor too
    EXPECT_EQ(reportingNow(), false);
}

TEST_F(TerminalHostWithMouseTest, NoMouseReportingWhileTheNoticeShows) {
    testing_support::callInterrupt(*pc, 0x33, 0x0001);
    nextFrame();
    ASSERT_NE(pty.output().find(frontend::mouseReportingOn), std::string::npos);

    pty.resize(60, 20);
    auto wait = inBackground([&] { nextFrame(); });
    EXPECT_NE(pty.output().find(frontend::mouseReportingOff), std::string::npos);
    resizeTerminal(80, 25);
    ASSERT_EQ(wait.wait_for(2s), std::future_status::ready);
    EXPECT_NE(pty.output().find(frontend::mouseReportingOn), std::string::npos);
}

// A PC without a display shows nothing of what a program writes through DOS; when it ends the
// terminal gets the text where the cursor stood, the PC's characters as they look, and the
// shell's prompt after it.
TEST(TerminalHostWithoutDisplay, WritesWhatDosWroteWhenTheProgramEnds) {
    Pty pty(80, 25);
    TerminalHostOptions options;
    options.inputFd = options.outputFd = pty.terminalFd();
    options.handleSignals = false;
    options.profile = frontend::TerminalProfile{};
    TerminalHost host(options);
    machine::MachineConfig config = testing_support::virtualConfig();
    config.adapter = machine::Adapter::None;
    machine::Machine pc(config, host);

    const std::string text =
        "\r\nNo graphics card \x9B\x07"
        "available\r\n$";
    std::memcpy(pc.at(0x3000, 0), text.data(), text.size());
    machine::Registers r;
    r.ax = 0x0900;
    r.ds = 0x3000;
    pc.interrupt(0x21, r);
    host.programEnded(pc.panel(), 1);

    EmulatedTerminal term;
    term.feed(pty.output());
    EXPECT_EQ(term.text(0, 1, 27), U"No graphics card \u00A2available") << "the bell is left out";
    EXPECT_EQ(term.cursor().row, 2);
    EXPECT_EQ(term.cursor().col, 0);
}

TEST(TerminalHostInput, WaitingForAKeyAfterTheInputEndedFails) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    Pty pty(80, 25);
    TerminalHostOptions options;
    options.inputFd = pipeFds[0];
    options.outputFd = pty.terminalFd();
    options.handleSignals = false;
    TerminalHost host(options);
    machine::Machine pc(testing_support::virtualConfig(), host);

    (void)!write(pipeFds[1], "q", 1);
    close(pipeFds[1]);
    host.waitForKey(pc.panel());
    ASSERT_FALSE(pc.keyboard().empty());
    EXPECT_EQ(pc.keyboard().pop().ch, 'q');
    EXPECT_THROW(
        {
            for (int i = 0; i < 10; ++i)
                host.waitForKey(pc.panel());
        },
        machine::InputEnded);
    close(pipeFds[0]);
}

}  // namespace

namespace {

// A host drawing through the terminal's palette.
class PaletteHostTest : public ::testing::Test {
  protected:
    PaletteHostTest() {
        TerminalHostOptions options;
        options.inputFd = options.outputFd = pty.terminalFd();
        options.handleSignals = false;
        options.profile = frontend::TerminalProfile{
            frontend::ColourDepth::TrueColour, frontend::PaletteControl::Osc4, false, false, false};
        host = std::make_unique<TerminalHost>(options);
        pc = std::make_unique<machine::Machine>(testing_support::virtualConfig(), *host);
    }
    void putText(int column, int row, const std::string& text, uint8_t attr) {
        for (size_t i = 0; i < text.size(); ++i) {
            uint8_t* cell = pc->at(0xB800, static_cast<uint16_t>((row * 80 + column + i) * 2));
            cell[0] = static_cast<uint8_t>(text[i]);
            cell[1] = attr;
        }
    }
    Pty pty{80, 25};
    std::unique_ptr<TerminalHost> host;
    std::unique_ptr<machine::Machine> pc;
};

TEST_F(PaletteHostTest, TheEndDrawsTheLastScreenInDirectColourAndResetsThePalette) {
    putText(0, 0, "last screen", 0x1E);
    const int code = pc->run([&] {
        host->idle(pc->panel());
        pc->exitProgram(0);
    });
    EXPECT_EQ(code, 0);
    const std::string out = pty.output();
    const size_t lastSlots = out.rfind("\x1b]4;");
    const size_t direct = out.rfind("\x1b[0;38;2;255;255;85;48;2;0;0;170mlast screen");
    const size_t reset = out.rfind("\x1b]104;0\a");
    ASSERT_NE(lastSlots, std::string::npos);
    ASSERT_NE(direct, std::string::npos) << "the screen again in direct colour";
    ASSERT_NE(reset, std::string::npos);
    EXPECT_LT(lastSlots, direct);
    EXPECT_LT(direct, reset);
    EXPECT_TRUE(out.ends_with(frontend::terminalDefaults));
    EmulatedTerminal term;
    term.feed(out);
    EXPECT_EQ(term.fg(0, 0), (machine::Rgb{255, 255, 85}));
}

TEST_F(PaletteHostTest, ARestoreOnAnyOtherWayOutResetsThePaletteToo) {
    host->idle(pc->panel());
    (void)pty.output();
    host->restore();
    const std::string out = pty.output();
    // A profile given, not asked for, knows no slot's colour: each is reset on its own.
    std::string reset;
    for (int slot = 0; slot < 16; ++slot)
        reset += "\x1b]104;" + std::to_string(slot) + "\a";
    EXPECT_EQ(out, reset + std::string(frontend::terminalDefaults));
}

TEST_F(TerminalHostTest, ATerminalThatTakesNothingNeverHoldsTheProgramUp) {
    // A fade's worth of full repaints while nobody reads the terminal: the waits keep their
    // time, frames the terminal cannot take are not made, and the last one is exact.
    std::atomic<bool> reading{false};
    std::string received;
    std::thread reader([&] {
        while (!reading)
            std::this_thread::sleep_for(10ms);
        for (std::string s = pty.output(); !s.empty() || received.empty(); s = pty.output())
            received += s;
    });
    const auto start = std::chrono::steady_clock::now();
    for (int step = 0; step < 64; ++step) {
        for (int row = 0; row < 25; ++row)
            putText(0, row, std::string(80, static_cast<char>('A' + step % 26)),
                    static_cast<uint8_t>(1 + step % 15));
        host->delay(pc->panel(), 25'000);
    }
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, 2200ms) << "the waits took " << (took / 1ms) << " ms";
    reading = true;
    host->delay(pc->panel(), 300'000);  // time to send the newest frame
    host->idle(pc->panel());
    reader.join();
    term.feed(received);
    EXPECT_EQ(term.text(0, 0, 3), U"LLL");  // step 63
    EXPECT_EQ(term.text(77, 24, 3), U"LLL");
    EXPECT_EQ(term.fg(40, 12), machine::textColour(*pc, 64 % 15 == 0 ? 15 : 63 % 15 + 1));
}

}  // namespace

namespace {

// A click in a real terminal: the press and the release come as two reports, some time apart,
// while the program's key input waits its click wait after the press. The release must reach
// the driver then, or the click counts as a button held down for good and no key is read
// again (so it froze docview in every terminal). With gaps inside the click wait, one click
// code comes, and the key typed after it still comes.
TEST(TerminalHostClicks, AClickIsOneCodeAndTheKeyAfterItStillComes) {
    for (const int gapMs : {0, 30, 80}) {
        Pty pty{80, 25};
        testing_support::PtyReader reader(pty);
        TerminalHostOptions options;
        options.inputFd = options.outputFd = pty.terminalFd();
        options.handleSignals = false;
        options.profile = frontend::TerminalProfile{};
        TerminalHost host(options);
        machine::MachineConfig config = testing_support::virtualConfig();
        config.mouse = machine::MouseKind::ThreeButtons;
        machine::Machine pc(config, host);
        std::vector<tui::InputCode> codes;
        auto program = std::async(std::launch::async, [&] {
            return pc.run([&] {
                rt::runtimeStart();
                tui::startCaseConverter();
                tui::startMouse();
                tui::startKeyInput();
                tui::mouse->showCursor();
                for (int i = 0; i < 2; ++i)
                    codes.push_back(tui::keyInput->getKey());
            });
        });
        // The terminal reports the mouse once the program shows the pointer.
        std::string seen;
        for (int i = 0; i < 200 && seen.find(frontend::mouseReportingOn) == std::string::npos;
             ++i) {
            std::this_thread::sleep_for(10ms);
            seen += reader.take();
        }
        ASSERT_NE(seen.find(frontend::mouseReportingOn), std::string::npos);
        pty.type("\x1b[<0;10;5M");
        std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
        pty.type("\x1b[<0;10;5m");
        std::this_thread::sleep_for(200ms);
        pty.type("q");
        ASSERT_EQ(program.wait_for(5s), std::future_status::ready) << gapMs << " ms";
        EXPECT_EQ(program.get(), 0);
        EXPECT_EQ(codes, (std::vector<tui::InputCode>{tui::clickLeft, 'q'})) << gapMs << " ms";
        host.restore();
    }
}

}  // namespace
