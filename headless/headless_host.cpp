#include "headless/headless_host.h"

#include <algorithm>

namespace machine {

// Events keep time order whatever order they are given in; events at the same time keep the
// order of giving.
InputScript& InputScript::add(ScriptEvent e) {
    lastUs_ = e.atUs;
    const auto later =
        std::upper_bound(events_.begin(), events_.end(), e.atUs,
                         [](uint64_t at, const ScriptEvent& other) { return at < other.atUs; });
    events_.insert(later, e);
    return *this;
}

ScriptEvent InputScript::pop() {
    ScriptEvent e = events_.front();
    events_.pop_front();
    return e;
}

InputScript& InputScript::keyAt(uint64_t ms, uint8_t ch, uint8_t scan, uint8_t flags) {
    ScriptEvent e;
    e.atUs = ms * 1000;
    e.kind = ScriptEvent::Kind::Key;
    e.key = KeyStroke{ch, scan, flags};
    return add(e);
}

InputScript& InputScript::mouseMoveAt(uint64_t ms, uint8_t column, uint8_t row) {
    ScriptEvent e;
    e.atUs = ms * 1000;
    e.kind = ScriptEvent::Kind::MouseMove;
    e.column = column;
    e.row = row;
    return add(e);
}

InputScript& InputScript::mouseButtonsAt(uint64_t ms, uint8_t buttons) {
    ScriptEvent e;
    e.atUs = ms * 1000;
    e.kind = ScriptEvent::Kind::MouseButtons;
    e.buttons = buttons;
    return add(e);
}

InputScript& InputScript::key(uint64_t afterMs, uint8_t ch, uint8_t scan, uint8_t flags) {
    return keyAt(lastUs_ / 1000 + afterMs, ch, scan, flags);
}

InputScript& InputScript::extendedKey(uint64_t afterMs, uint8_t scan, uint8_t flags) {
    return key(afterMs, 0, scan, flags);
}

InputScript& InputScript::mouseMove(uint64_t afterMs, uint8_t column, uint8_t row) {
    return mouseMoveAt(lastUs_ / 1000 + afterMs, column, row);
}

InputScript& InputScript::mouseButtons(uint64_t afterMs, uint8_t buttons) {
    return mouseButtonsAt(lastUs_ / 1000 + afterMs, buttons);
}

UserInput HeadlessHost::asInput(const ScriptEvent& e) {
    switch (e.kind) {
        case ScriptEvent::Kind::Key:
            return UserInput::keystroke(e.key);
        case ScriptEvent::Kind::MouseMove:
            mouse_.column = e.column;
            mouse_.row = e.row;
            break;
        case ScriptEvent::Kind::MouseButtons:
            mouse_.buttons = e.buttons;
            break;
    }
    return UserInput::pointer(mouse_);
}

void HeadlessHost::passTime(FrontPanel& panel, WaitKind wait, uint64_t us) {
    const uint64_t end = panel.elapsedUs() + us;
    // Input ends a wait for input at once, as in a terminal; a delay lasts its time.
    const bool endsOnInput = wait != WaitKind::Delay;
    if (panel.deliver(wait) && endsOnInput)
        return;
    while (panel.readsInput(wait) && !script_.empty() && script_.front().atUs <= end) {
        const ScriptEvent e = script_.pop();
        if (e.atUs > panel.elapsedUs())
            panel.advanceClock(e.atUs - panel.elapsedUs());
        panel.offer(asInput(e));
        if (panel.deliver(wait) && endsOnInput)
            return;
    }
    if (end > panel.elapsedUs())
        panel.advanceClock(end - panel.elapsedUs());
}

void HeadlessHost::delay(FrontPanel& panel, uint64_t us) {
    passTime(panel, WaitKind::Delay, us);
}

void HeadlessHost::idle(FrontPanel& panel) {
    if (script_.empty() && !panel.keyWaiting() && !panel.holdsInput()) {
        idleSinceExhaustedUs_ += pollUs;
        if (idleSinceExhaustedUs_ > stuckUs)
            throw InputEnded{InputEnded::Cause::ScriptRanOut,
                             "the program polls for input after the script has run out"};
    } else {
        idleSinceExhaustedUs_ = 0;
    }
    passTime(panel, WaitKind::Poll, pollUs);
}

void HeadlessHost::waitForKey(FrontPanel& panel) {
    // Jump to the next event; a blocking read with nothing left to come can never return.
    panel.deliver(WaitKind::Key);
    while (!panel.keyWaiting()) {
        if (script_.empty())
            throw InputEnded{InputEnded::Cause::ScriptRanOut,
                             "the program waits for a key after the script has run out"};
        const uint64_t now = panel.elapsedUs();
        const uint64_t next = script_.front().atUs;
        passTime(panel, WaitKind::Key, next > now ? next - now : 0);
    }
}

void HeadlessHost::consoleOutput(FrontPanel&, uint8_t ch) {
    console_ += static_cast<char>(ch);
}

}  // namespace machine
