#pragma once
#include <cstdint>
#include <deque>
#include <string>

#include "machine/core/front_panel.h"
#include "machine/core/host.h"
#include "machine/devices/keyboard.h"

namespace machine {

// One scripted input event at a virtual time.
struct ScriptEvent {
    enum class Kind : uint8_t { Key, MouseMove, MouseButtons };
    uint64_t atUs = 0;
    Kind kind = Kind::Key;
    KeyStroke key;
    uint8_t column = 0, row = 0;  // 0-based cell for MouseMove
    uint8_t buttons = 0;          // for MouseButtons: bit 0 left, 1 right, 2 middle
};

// Input for a headless machine: events at virtual times, kept in time order.
class InputScript {
  public:
    // Absolute times in milliseconds since the machine started.
    InputScript& keyAt(uint64_t ms, uint8_t ch, uint8_t scan = 0, uint8_t flags = 0);
    InputScript& mouseMoveAt(uint64_t ms, uint8_t column, uint8_t row);
    InputScript& mouseButtonsAt(uint64_t ms, uint8_t buttons);
    // Times relative to the previous event.
    InputScript& key(uint64_t afterMs, uint8_t ch, uint8_t scan = 0, uint8_t flags = 0);
    InputScript& extendedKey(uint64_t afterMs, uint8_t scan, uint8_t flags = 0);
    InputScript& mouseMove(uint64_t afterMs, uint8_t column, uint8_t row);
    InputScript& mouseButtons(uint64_t afterMs, uint8_t buttons);

    bool empty() const { return events_.empty(); }
    const ScriptEvent& front() const { return events_.front(); }
    ScriptEvent pop();

  private:
    InputScript& add(ScriptEvent e);
    std::deque<ScriptEvent> events_;
    uint64_t lastUs_ = 0;
};

// The test bench: virtual time passes only when the program waits, and scripted input arrives
// at its time as a terminal's input would: it is read and handed over by the front panel's
// input rule, as the terminal host's is, so the tests run the program's real input path. A
// program that waits for input after the script has run out fails at once.
class HeadlessHost : public Host {
  public:
    // How much virtual time one empty poll for input lets pass.
    static constexpr uint64_t pollUs = 1000;
    // How long a program may go on polling after the script ran out before it counts as stuck.
    static constexpr uint64_t stuckUs = 2'000'000;

    HeadlessHost() = default;
    explicit HeadlessHost(InputScript script) : script_(std::move(script)) {}

    InputScript& script() { return script_; }

    void delay(FrontPanel& panel, uint64_t us) override;
    void idle(FrontPanel& panel) override;
    void waitForKey(FrontPanel& panel) override;
    void consoleOutput(FrontPanel& panel, uint8_t ch) override;

    // What DOS wrote to the console, as it came.
    const std::string& console() const { return console_; }

  private:
    // Moves virtual time on by `us`; the events that fall due on the way are read at their
    // times while the input rule reads in this wait, and stay in the script otherwise, as
    // input stays in a terminal that is not read.
    void passTime(FrontPanel& panel, WaitKind wait, uint64_t us);
    UserInput asInput(const ScriptEvent& e);

    InputScript script_;
    MouseReport mouse_;  // scripted moves and button changes, each keeping the other's state
    uint64_t idleSinceExhaustedUs_ = 0;
    std::string console_;
};

}  // namespace machine
