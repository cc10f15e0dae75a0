#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "frontend/colour_depth.h"
#include "frontend/input_pump.h"
#include "frontend/presenter.h"
#include "frontend/size_guard.h"
#include "frontend/terminal_profile.h"
#include "frontend/terminal_session.h"
#include "machine/core/front_panel.h"
#include "machine/core/host.h"

namespace frontend {

struct TerminalHostOptions {
    std::string programName = "docview";  // named in the notice about a small terminal
    int inputFd = 0, outputFd = 1;
    bool handleSignals = true;  // off in tests, which must not take over signals
    // How to draw: found by asking the terminal (and the environment) when not given.
    std::optional<TerminalProfile> profile;
    // How to send pictures, whatever the profile says: the user's choice (--graphics).
    std::optional<GraphicsProtocol> graphics;
};

// The machine in a real terminal: the wiring of the terminal's parts. Whenever the program
// waits, the host draws the screen (the Presenter; at most 60 times a second, only what
// changed; at once after input), then sleeps in poll() on the terminal, reading input as the
// front panel's input rule asks (the InputPump), so a waiting program costs no CPU. Output
// never waits for the terminal: while it has not taken the last frame, no new one is made, so
// a slow link drops frames instead of queueing them, and the newest is exact.
//
// At start the host asks the terminal what it can do (palette, margins, pictures), unless told.
// When the program ends, a last screen drawn through the palette is drawn again in direct colour
// and the terminal's palette is reset, so the screen stays as it was and the shell gets its
// own colours back.
//
// A terminal too small for the screen gets a notice instead (the SizeGuard), and the program
// stands still in its wait until the terminal is big enough: what the user types meanwhile is
// dropped (it was typed blind, at a screen the user could not see), except Ctrl+C, which ends
// the program.
//
// The terminal's own screen is used, not the alternate one: when the program ends its last
// screen stays in the terminal with the cursor where the program left it, as on the PC.
// Output that is not a terminal gets the frames all the same, with no size check; input that
// is not a terminal is read as it is, and when it ends, a program that waits for a key fails
// with machine::InputEnded.
class TerminalHost : public machine::Host {
  public:
    static constexpr uint64_t frameUs = 1'000'000 / 60;
    // An empty poll for input sleeps until input comes, or until the machine's time of day
    // reaches its next second (a clock of seconds on the screen changes then), or this long.
    static constexpr uint64_t idleUs = 1'000'000;
    // How far past the second an empty poll wakes, so that the time read then is the new one.
    static constexpr uint64_t pastTheSecondUs = 2'000;
    static constexpr uint64_t keyWaitUs = 200'000;
    // Ctrl+C at the size notice ends the program with the code shells give a program that
    // Ctrl+C stopped.
    static constexpr int interruptedExitCode = 130;

    explicit TerminalHost(TerminalHostOptions options = {});
    ~TerminalHost() override;

    void delay(machine::FrontPanel& panel, uint64_t us) override;
    void idle(machine::FrontPanel& panel) override;
    void waitForKey(machine::FrontPanel& panel) override;
    void programEnded(machine::FrontPanel& panel, int exitCode) override;
    void consoleOutput(machine::FrontPanel& panel, uint8_t ch) override;

    // Gives the terminal back (also done by the destructor and on every signal).
    void restore();

    ColourDepth colourDepth() const { return presenter_.colourDepth(); }
    const TerminalProfile& profile() const { return presenter_.profile(); }
    GraphicsProtocol graphics() const { return presenter_.graphics(); }

  private:
    static constexpr uint8_t ctrlC = 0x03;

    uint64_t nowUs() const;
    void wait(machine::FrontPanel& panel, machine::WaitKind kind, uint64_t untilUs);
    // One sleep on the terminal, and what came of it.
    void sleepOnce(machine::FrontPanel& panel, machine::WaitKind kind, uint64_t timeoutUs);
    // Draws; on a terminal too small for the screen holds the program in its wait until the
    // terminal is big enough, and returns how long it held.
    uint64_t drawOrHold(machine::FrontPanel& panel);
    void draw(machine::FrontPanel& panel);
    // Whether the screen may be drawn; shows the notice when it may not.
    bool screenFits(const machine::FrontPanel& panel);
    uint64_t holdWhileTooSmall(machine::FrontPanel& panel);
    // Input while the notice stands is dropped, but Ctrl+C ends the program.
    void dropInput(machine::FrontPanel& panel);
    // What a key does is drawn as soon as the program waits again, whatever the frame rate.
    void drawSoon();
    void updateMouseReporting(const machine::FrontPanel& panel);
    [[noreturn]] void leaveEndedInput(machine::InputEnded::Cause cause, const char* why);

    TerminalHostOptions options_;
    TerminalSession session_;
    Presenter presenter_;
    InputPump pump_;
    SizeGuard sizeGuard_;
    uint64_t startUs_ = 0;
    uint64_t heldUs_ = 0;       // time the program stood still at the size notice
    uint64_t lastClockUs_ = 0;  // for machines whose clock moves only when told
    uint64_t nextDrawUs_ = 0;
    bool drawPending_ = true;
    bool mouseReporting_ = false;
};

}  // namespace frontend
