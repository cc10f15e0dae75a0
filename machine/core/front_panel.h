#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "machine/core/config.h"
#include "machine/devices/keyboard.h"
#include "machine/video/graphics_page.h"
#include "machine/video/palette.h"
#include "machine/video/text_page.h"

namespace machine {

class Machine;

// What the pointing device did: the text cell it is over (0-based) and the buttons held
// (bit 0 left, bit 1 right, bit 2 middle).
struct MouseReport {
    uint8_t column = 0, row = 0;
    uint8_t buttons = 0;
    friend bool operator==(const MouseReport&, const MouseReport&) = default;
};

// One thing the user did, as a host read it from wherever its input comes from.
struct UserInput {
    enum class Kind : uint8_t { Key, Mouse };
    Kind kind = Kind::Key;
    KeyStroke key;
    MouseReport mouse;

    static UserInput keystroke(KeyStroke k) { return {Kind::Key, k, {}}; }
    static UserInput pointer(MouseReport r) { return {Kind::Mouse, {}, r}; }
};

// What the program is waiting for when it hands the host its time.
enum class WaitKind : uint8_t {
    Delay,  // a timed wait: the program reads no keys meanwhile
    Poll,   // an empty poll for input
    Key,    // a blocking read of the keyboard
};

// What the display shows beside its memory: the mode and its geometry, the blink setting and
// the hardware cursor of the visible page (0-based).
struct DisplayState {
    uint8_t mode = 3, columns = 80, rows = 25, charHeight = 16;
    bool graphics = false, blinking = true;
    uint8_t cursorColumn = 0, cursorRow = 0, cursorStart = 13, cursorEnd = 14;
    bool cursorHidden = false;
};

// The one door between a host (a terminal, the headless test bench, a browser) and the
// machine: what the display shows, the user's input, the clock and the end. Hosts see the
// machine through nothing else.
//
// The input rule lives here, once for every host. A host reads its input only when
// `readsInput` says so, a key or mouse report at a time, and offers what it read; `deliver`
// then hands it over in order:
// - Mouse reports go to the driver at once, in any wait.
// - Keys go into the BIOS buffer one at a time, and only while it is empty and the program
//   waits for a key or polls for one. So the buffer never holds what the program did not ask
//   for: keys typed beyond it stay with the host (in the terminal's own queue), and reach the
//   shell when the program ends, as keys left in the BIOS buffer reached the DOS prompt.
// - During a delay input is read only while the program uses the mouse (its driver shows the
//   pointer): a click's release must reach the driver while the program waits to count it.
//   Keys read then wait, in order, for the program to ask.
class FrontPanel {
  public:
    explicit FrontPanel(Machine& m) : machine_(m) {}
    FrontPanel(const FrontPanel&) = delete;
    FrontPanel& operator=(const FrontPanel&) = delete;

    const MachineConfig& config() const;
    // Whether the machine has a display adapter at all.
    bool hasDisplay() const;

    // What the display shows.
    DisplayState display() const;
    // The bytes of the visible text page, character and attribute, row after row.
    void readTextPage(std::vector<uint8_t>& into) const;
    // The 16 text colours as the display shows them now (attribute palette, then DAC).
    std::array<Rgb, 16> textColours() const;
    // A graphics mode's pixels; false in a text mode.
    bool readGraphics(GraphicsPicture& into) const;
    // Where the BIOS's cursor of page 0 stands (0-based column, row).
    std::pair<uint8_t, uint8_t> biosCursor() const;

    // The input rule.
    bool readsInput(WaitKind wait) const;
    void offer(const UserInput& input);
    // Hands over what the rule lets through in this wait; true if anything went.
    bool deliver(WaitKind wait);
    // Input offered and not handed over yet.
    bool holdsInput() const { return !held_.empty(); }
    bool holdsKey() const;
    // A key is in the BIOS buffer, waiting for the program.
    bool keyWaiting() const;
    // The program uses the mouse: a driver is installed and shows its pointer.
    bool mouseInUse() const;

    // Time. A virtual clock moves only when a host says time passed.
    bool clockIsVirtual() const;
    uint64_t elapsedUs() const;
    void advanceClock(uint64_t us);
    // How long until the machine's time of day reaches its next whole second.
    uint64_t usToNextSecond() const;

    // Ends the running program with this exit code (does not return).
    [[noreturn]] void endProgram(int exitCode);

  private:
    Machine& machine_;
    std::deque<UserInput> held_;
};

}  // namespace machine
