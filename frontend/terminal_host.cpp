#include "frontend/terminal_host.h"

#include <algorithm>
#include <chrono>
#include <string_view>

#include "frontend/palette_commands.h"
#include "frontend/profile_detection.h"
#include "frontend/terminal_wait.h"

namespace frontend {

TerminalHost::TerminalHost(TerminalHostOptions options)
    : options_(std::move(options)),
      session_(options_.inputFd, options_.outputFd, options_.handleSignals),
      presenter_(session_),
      pump_(options_.inputFd),
      sizeGuard_(options_.programName) {
    startUs_ = nowUs();
    std::string typed;
    const TerminalProfile profile = options_.profile
                                        ? withSlotsRead(session_, *options_.profile, typed)
                                        : detectProfile(session_, typed);
    presenter_.setProfile(profile, options_.graphics.value_or(profile.graphics));
    pump_.feed(typed, nowUs());
    session_.setResetBytes(restoreSlots(profile));
}

TerminalHost::~TerminalHost() {
    restore();
}

void TerminalHost::restore() {
    if (mouseReporting_)
        session_.write(mouseReportingOff);
    mouseReporting_ = false;
    session_.restore();
}

uint64_t TerminalHost::nowUs() const {
    using namespace std::chrono;
    return static_cast<uint64_t>(
        duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

// A terminal that hung up sends no key again. SIGHUP ends the program then, but where it is
// ignored (trap '' HUP) nothing would end a program that waits for a key: it would wait for
// ever. It ends as when a pipe's input ends.
void TerminalHost::leaveEndedInput(machine::InputEnded::Cause cause, const char* why) {
    restore();
    throw machine::InputEnded{cause, why};
}

void TerminalHost::delay(machine::FrontPanel& panel, uint64_t us) {
    wait(panel, machine::WaitKind::Delay, nowUs() + us);
}

void TerminalHost::idle(machine::FrontPanel& panel) {
    if (pump_.ended() && session_.inputIsTerminal() && !panel.keyWaiting() && !panel.holdsKey() &&
        !pump_.holdsDecoded())
        leaveEndedInput(machine::InputEnded::Cause::TerminalHungUp, "the terminal has hung up");
    // A program that polls for input is most likely showing the time: it sees the next
    // second when it comes, and sleeps otherwise.
    const uint64_t us = std::min(idleUs, panel.usToNextSecond() + pastTheSecondUs);
    wait(panel, machine::WaitKind::Poll, nowUs() + us);
}

void TerminalHost::waitForKey(machine::FrontPanel& panel) {
    if (pump_.ended() && !panel.keyWaiting() && !panel.holdsKey() && !pump_.holdsDecoded())
        leaveEndedInput(machine::InputEnded::Cause::InputClosed,
                        "the program waits for a key and the input has ended");
    wait(panel, machine::WaitKind::Key, nowUs() + keyWaitUs);
}

void TerminalHost::drawSoon() {
    drawPending_ = true;
    nextDrawUs_ = 0;
}

void TerminalHost::wait(machine::FrontPanel& panel, machine::WaitKind kind, uint64_t untilUs) {
    // The program ran since the last wait and may have changed the screen.
    drawPending_ = true;
    const bool endsOnInput = kind != machine::WaitKind::Delay;
    for (;;) {
        // What was read before (with the terminal's answers at start, say) goes first,
        // undrawn as any input: the program answers it, and its next wait draws the answer.
        pump_.offerTo(panel);
        if (panel.deliver(kind)) {
            drawSoon();  // the mouse driver draws its pointer into video memory, too
            if (endsOnInput)
                break;
        }
        uint64_t now = nowUs();
        if (drawPending_ && now >= nextDrawUs_) {
            // Time held at the notice is no part of the wait: it goes on where it stood.
            untilUs += drawOrHold(panel);
            now = nowUs();
        }
        if (now >= untilUs)
            break;
        uint64_t timeout = untilUs - now;
        // While the terminal has not taken the last frame, the next waits for it, not the
        // clock.
        if (drawPending_ && !session_.hasPending())
            timeout = std::min(timeout, nextDrawUs_ - now);
        if (const auto d = pump_.deadline())
            timeout = std::min(timeout, *d > now ? *d - now : 0);
        sleepOnce(panel, kind, timeout);
    }
    // A machine with a virtual clock lives in our time while it is in a terminal, except the
    // time it was held.
    if (panel.clockIsVirtual()) {
        const uint64_t elapsed = nowUs() - startUs_ - heldUs_;
        if (elapsed > lastClockUs_)
            panel.advanceClock(elapsed - lastClockUs_);
        lastClockUs_ = elapsed;
    }
}

void TerminalHost::sleepOnce(machine::FrontPanel& panel, machine::WaitKind kind,
                             uint64_t timeoutUs) {
    const struct timespec timeout = timeoutOf(timeoutUs);
    const bool watchInput = !pump_.ended() && panel.readsInput(kind);
    const Wakeup woke = sleepOnTerminal(session_, &timeout, watchInput);
    if (woke.writable)
        session_.flushSome();
    if (woke.resized) {
        sizeGuard_.forget();
        presenter_.clearScreen(false);
        presenter_.invalidate();
        drawSoon();
    }
    if (woke.input)
        pump_.readOneEvent(nowUs());
    pump_.settle(nowUs());
}

uint64_t TerminalHost::drawOrHold(machine::FrontPanel& panel) {
    draw(panel);
    uint64_t heldUs = 0;
    while (sizeGuard_.noticeShown()) {
        heldUs += holdWhileTooSmall(panel);
        draw(panel);
    }
    return heldUs;
}

void TerminalHost::draw(machine::FrontPanel& panel) {
    // The terminal has not taken the last frame yet: this one is not made, and the one made
    // once it has will be the newest.
    if (session_.hasPending() && !session_.flushSome())
        return;
    drawPending_ = false;
    nextDrawUs_ = nowUs() + frameUs;
    const bool fits = screenFits(panel);
    updateMouseReporting(panel);
    if (fits)
        presenter_.draw(panel);
}

bool TerminalHost::screenFits(const machine::FrontPanel& panel) {
    const machine::DisplayState& display = panel.display();
    const std::optional<TerminalSize> size =
        session_.sizeFor(SizeGuard::columnsNeeded(display), SizeGuard::rowsNeeded(display));
    switch (sizeGuard_.check(size, display)) {
        case SizeGuard::Verdict::Screen:
            return true;
        case SizeGuard::Verdict::ScreenAgain:
            presenter_.clearScreen(false);
            presenter_.invalidate();
            return true;
        case SizeGuard::Verdict::Notice:
            // A picture goes first: kitty's images stay through a cleared screen.
            session_.write(presenter_.removePicture() + "\x1b[0m\x1b[?25l\x1b[H\x1b[2J" +
                           sizeGuard_.notice(*size, panel.display()));
            presenter_.invalidate();
            return false;
        case SizeGuard::Verdict::NoticeStands:
            return false;
    }
    return true;
}

uint64_t TerminalHost::holdWhileTooSmall(machine::FrontPanel& panel) {
    const uint64_t startUs = nowUs();
    while (!screenFits(panel)) {
        // Nothing to do until the terminal changes its size or the user types.
        const Wakeup woke = sleepOnTerminal(session_, nullptr, !pump_.ended());
        if (woke.input) {
            pump_.readAll(nowUs());
            dropInput(panel);
        }
        if (pump_.ended() && session_.inputIsTerminal())
            leaveEndedInput(machine::InputEnded::Cause::TerminalHungUp, "the terminal has hung up");
    }
    // An Esc typed at the notice must not come out as a key once its timeout is up.
    pump_.settleAll();
    dropInput(panel);
    const uint64_t held = nowUs() - startUs;
    heldUs_ += held;
    return held;
}

void TerminalHost::dropInput(machine::FrontPanel& panel) {
    for (const InputEvent& e : pump_.take()) {
        if (e.kind == InputEvent::Kind::Key && e.key.ch == ctrlC)
            panel.endProgram(interruptedExitCode);
    }
}

// Reporting takes the mouse from the terminal, whose own text selection then needs Shift; so it
// is on only while the program shows the driver's cursor, that is while it uses the mouse.
void TerminalHost::updateMouseReporting(const machine::FrontPanel& panel) {
    // Nor while the notice stands: the program sees no input then.
    const bool wanted =
        session_.inputIsTerminal() && !sizeGuard_.noticeShown() && panel.mouseInUse();
    if (wanted == mouseReporting_)
        return;
    session_.setMouseReporting(wanted);
    mouseReporting_ = wanted;
}

void TerminalHost::programEnded(machine::FrontPanel& panel, int exitCode) {
    (void)exitCode;
    session_.write({});  // all of the last frame first
    const bool fits = screenFits(panel);
    presenter_.drawLast(panel, !fits);
    restore();
}

void TerminalHost::consoleOutput(machine::FrontPanel& panel, uint8_t ch) {
    presenter_.keepConsoleOutput(panel, ch);
}

}  // namespace frontend
