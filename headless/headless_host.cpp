#include "headless/headless_host.h"

#include <algorithm>

#include "machine/core/machine.h"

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

void HeadlessHost::deliver(Machine& m, const ScriptEvent& e) {
    switch (e.kind) {
        case ScriptEvent::Kind::Key:
            m.keyboard().push(e.key);
            break;
        case ScriptEvent::Kind::MouseMove:
            if (m.mouse() != nullptr)
                m.mouse()->moveToCell(e.column, e.row);
            break;
        case ScriptEvent::Kind::MouseButtons:
            if (m.mouse() != nullptr)
                m.mouse()->setButtons(e.buttons);
            break;
    }
}

// Moves virtual time on by `us`, delivering every event that falls due on the way at its time.
void HeadlessHost::passTime(Machine& m, uint64_t us) {
    const uint64_t end = m.clock().elapsedUs() + us;
    while (!script_.empty() && script_.front().atUs <= end) {
        const ScriptEvent e = script_.pop();
        if (e.atUs > m.clock().elapsedUs())
            m.clock().advance(e.atUs - m.clock().elapsedUs());
        deliver(m, e);
        m.sync();
    }
    if (end > m.clock().elapsedUs())
        m.clock().advance(end - m.clock().elapsedUs());
}

void HeadlessHost::delay(Machine& m, uint64_t us) {
    passTime(m, us);
}

void HeadlessHost::idle(Machine& m) {
    if (script_.empty() && m.keyboard().empty()) {
        idleSinceExhaustedUs_ += pollUs;
        if (idleSinceExhaustedUs_ > stuckUs)
            throw InputExhausted{"the program polls for input after the script has run out"};
    } else {
        idleSinceExhaustedUs_ = 0;
    }
    passTime(m, pollUs);
}

void HeadlessHost::waitForKey(Machine& m) {
    // Jump to the next event; a blocking read with nothing left to come can never return.
    while (m.keyboard().empty()) {
        if (script_.empty())
            throw InputExhausted{"the program waits for a key after the script has run out"};
        const uint64_t now = m.clock().elapsedUs();
        const uint64_t next = script_.front().atUs;
        passTime(m, next > now ? next - now : 0);
    }
}

void HeadlessHost::consoleOutput(Machine&, uint8_t ch) {
    console_ += static_cast<char>(ch);
}

}  // namespace machine
