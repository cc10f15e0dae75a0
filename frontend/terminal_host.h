#pragma once
#include <cstdint>
#include <ctime>
#include <deque>
#include <optional>
#include <string>

#include "frontend/colour_depth.h"
#include "frontend/frame.h"
#include "frontend/input_decoder.h"
#include "frontend/picture_renderer.h"
#include "frontend/renderer.h"
#include "frontend/terminal_profile.h"
#include "frontend/terminal_session.h"
#include "machine/core/host.h"
#include "machine/video/graphics_page.h"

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

// The machine in a real terminal. Whenever the program waits, the host draws the screen (at
// most 60 times a second, only what changed; at once after a key), then sleeps in poll() on
// the terminal, decoding keys and mouse reports as they come, so a waiting program costs no
// CPU. Output never waits for the terminal: while it has not taken the last frame, no new one
// is made, so a slow link drops frames instead of queueing them, and the newest is exact.
//
// A graphics mode shows as a picture (picture_renderer.h) of the display's 4:3 screen, as large
// as the terminal holds it, in the way the terminal takes pictures; it is drawn again when what
// the display shows or the terminal's size changes, and a text mode afterwards is drawn whole
// on a cleared screen.
//
// At start the host asks the terminal what it can do (palette, margins, pictures), unless told.
// When the program ends, a last screen drawn through the palette is drawn again in direct colour
// and the terminal's palette is reset, so the screen stays as it was and the shell gets its
// own colours back.
//
// A terminal too small for the screen gets a notice instead, and the program stands still in
// its wait until the terminal is big enough: what the user types meanwhile is dropped (it was
// typed blind, at a screen the user could not see), except Ctrl+C, which ends the program.
//
// The terminal's own screen is used, not the alternate one: when the program ends its last
// screen stays in the terminal with the cursor where the program left it, as on the PC.
// Output that is not a terminal gets the frames all the same, with no size check; input that
// is not a terminal is read as it is, and when it ends, a program that waits for a key fails
// with machine::InputExhausted.
//
// The terminal is read only as far as the program takes keys: when it waits for a key or polls
// for one, and then a byte at a time up to the end of one key or mouse report. What the user
// typed beyond stays in the terminal's input queue, so the keys a program did not take before
// it ended reach the shell, as keys left in the BIOS buffer reached the DOS prompt.
class TerminalHost : public machine::Host {
  public:
    static constexpr uint64_t frameUs = 1'000'000 / 60;
    // An empty poll for input sleeps until input comes or this long: input ends the sleep at
    // once, so only a program that polls for the time (a clock on the screen) sees the
    // difference, and 20 passes a second keep a clock of seconds current, at a fraction of the
    // wake-ups a shorter sleep costs.
    static constexpr uint64_t idleUs = 50'000;
    static constexpr uint64_t keyWaitUs = 200'000;
    // Ctrl+C at the size notice ends the program with the code shells give a program that
    // Ctrl+C stopped.
    static constexpr int interruptedExitCode = 130;

    explicit TerminalHost(TerminalHostOptions options = {});
    ~TerminalHost() override;

    void delay(machine::Machine& m, uint64_t us) override;
    void idle(machine::Machine& m) override;
    void waitForKey(machine::Machine& m) override;
    void programEnded(machine::Machine& m, int exitCode) override;
    // A machine without a display shows nothing of what DOS writes to the console; the host
    // keeps it and writes it into the terminal when the program ends, as a program's output.
    void consoleOutput(machine::Machine& m, uint8_t ch) override;

    // Gives the terminal back (also done by the destructor and on every signal).
    void restore();

    ColourDepth colourDepth() const { return renderer_.depth(); }
    const TerminalProfile& profile() const { return renderer_.profile(); }
    GraphicsProtocol graphics() const { return picture_.protocol(); }

  private:
    static constexpr uint8_t ctrlC = 0x03;
    // What ended a sleep on the terminal.
    struct Wakeup {
        bool resized = false, input = false, writable = false;
    };

    uint64_t nowUs() const;
    void waitUntil(machine::Machine& m, uint64_t untilUs, bool untilInput);
    // Draws; on a terminal too small for the screen holds the program in its wait until the
    // terminal is big enough, and returns how long it held.
    uint64_t drawOrHold(machine::Machine& m);
    uint64_t holdWhileTooSmall(machine::Machine& m);
    // Input while the notice stands is dropped, but Ctrl+C ends the program.
    void dropInput(machine::Machine& m);
    // Sleeps in poll() on the resize signal, and on the terminal's input when watched; no
    // timeout sleeps until either.
    Wakeup sleepOnTerminal(const struct timespec* timeout, bool watchInput);
    // Reads what is there (the notice drops it all).
    void readInput();
    // Reads a byte at a time until the decoder made an event of them or nothing more is there.
    void readOneEvent();
    bool inputWaiting() const;
    // Moves what the decoder made into the keys and reports that wait for the program.
    void collectDecoded();
    // With wantKeys the program waits for a key or polls for one: the terminal is read and
    // what was read is delivered. Returns whether any input was delivered.
    bool pollOnce(machine::Machine& m, uint64_t timeoutUs, bool wantKeys);
    // Mouse reports go to the driver at once; keys into the BIOS buffer one at a time, while
    // it is empty, so that it holds nothing the program did not ask for when it ends.
    bool deliverInput(machine::Machine& m);
    void draw(machine::Machine& m);
    // Draws what a graphics mode shows as a picture; false when there is none to draw (a
    // text mode, or a picture that cannot be drawn, for which the text path shows a notice).
    bool drawPicture(const machine::Machine& m);
    PictureArea pictureArea() const;
    bool screenFits(const machine::Machine& m);
    void showSizeNotice(const TerminalSize& size, int columns, int rows);
    void clearScreen(bool keepScrollback);
    void updateMouseReporting(machine::Machine& m);
    // The terminal's content is unknown: the next draw sends everything.
    void invalidate();
    void writeUndisplayedConsole();

    TerminalHostOptions options_;
    TerminalSession session_;
    Renderer renderer_;
    FrameSource source_, drawnSource_;
    bool sourceDrawn_ = false;
    PictureRenderer picture_;
    // What the display showed at the last picture drawn (or that could not be drawn), and in
    // what area, to tell that nothing changed as cheaply as a text page.
    machine::GraphicsPicture graphics_, drawnGraphics_;
    PictureArea drawnArea_;
    bool graphicsDrawn_ = false, graphicsFailed_ = false;
    InputDecoder decoder_;
    std::deque<InputEvent> decoded_;  // read from the terminal, not yet delivered
    uint64_t startUs_ = 0;
    uint64_t heldUs_ = 0;       // time the program stood still at the size notice
    uint64_t lastClockUs_ = 0;  // for machines whose clock moves only when told
    uint64_t nextDrawUs_ = 0;
    bool drawPending_ = true;
    bool inputEnded_ = false;
    bool mouseReporting_ = false;
    bool started_ = false;
    std::optional<TerminalSize> noticeShownFor_;
    int drawnRows_ = 25;
    // For a machine without a display: what DOS wrote to the console (CP437), and where its
    // cursor stood when it began.
    std::string undisplayedConsole_;
    uint8_t undisplayedColumn_ = 0, undisplayedRow_ = 0;
};

}  // namespace frontend
