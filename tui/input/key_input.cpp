#include "tui/input/key_input.h"

#include "runtime/bios_data.h"
#include "runtime/console.h"
#include "runtime/heap.h"
#include "runtime/system.h"
#include "tui/input/mouse.h"

namespace tui {

KeyInput* keyInput = nullptr;

namespace {

// The BIOS keyboard flags.
constexpr uint8_t rightShiftBit = 0x01;
constexpr uint8_t leftShiftBit = 0x02;
constexpr uint8_t ctrlBit = 0x04;
constexpr uint8_t altBit = 0x08;

// The keypad block from Home to Del, which the modifiers recode.
constexpr InputCode cursorBlockFirst = 327;
constexpr InputCode cursorBlockLast = 339;
constexpr InputCode altOffset = 80;
constexpr InputCode shiftOffset = 100;
constexpr InputCode ctrlOffset = 120;

// A press more than this long after the last mouse event starts a new click; a shorter gap
// means the button is being held.
constexpr int32_t newPressAfterMs = 300;
// How long releases are gathered after a new press (so a double click must fall inside it),
// and the repeat interval of a held button.
constexpr uint16_t clickWaitMs = 100;
constexpr uint16_t heldRepeatMs = 20;
// The BIOS counts 18.2 ticks a second: 182 in ten seconds, so tick counts compare with
// milliseconds in whole numbers, as a DOS program without a floating-point unit does.
constexpr int64_t ticksPerTenSeconds = 182;

// Tick count of the last mouse event. The first press of a program always counts as new.
int32_t lastEventTicks = 0;

uint8_t keyboardFlags() {
    return rt::biosByte(rt::bios_data::keyboardFlags);
}

int32_t biosTicks() {
    return static_cast<int32_t>(rt::biosDoubleWord(rt::bios_data::tickCount));
}

// More than `ms` milliseconds from `earlier` to `ticks`: a signed 32-bit difference, as the
// BIOS count wraps at midnight to a smaller value.
bool moreThanMsApart(int32_t ticks, int32_t earlier, int32_t ms) {
    const auto difference =
        static_cast<int32_t>(static_cast<uint32_t>(ticks) - static_cast<uint32_t>(earlier));
    return int64_t{difference} * 10000 > int64_t{ms} * ticksPerTenSeconds;
}

}  // namespace

void noIdleHook() {}

void noKeyHook(InputCode&) {}

void KeyInput::init() {
    lastCode_ = 0;
    lastColumn_ = lastRow_ = 1;
    idleHook_ = noIdleHook;
    keyHook_ = noKeyHook;
    mouseInUse_ = mouse != nullptr && mouse->present();
    mouseButtons_ = mouseInUse_ ? mouse->buttonCount() : 0;
}

void KeyInput::readInput() {
    InputCode code = 0;
    uint8_t column = 1, row = 1;
    bool mouseEvent = false;
    do {
        idleHook_();
        if (mouseInUse_)
            mouseEvent = mousePass(code, column, row);
        // The key test lets the machine idle a little when there is nothing, so this loop
        // does not spin.
    } while (!mouseEvent && !rt::keyPressed());
    if (!mouseEvent)
        code = readKeyboard();
    keyHook_(code);
    lastCode_ = code;
    lastColumn_ = column;
    lastRow_ = row;
}

InputCode KeyInput::getKey() {
    readInput();
    return lastCode_;
}

// One look at the mouse. A button down is an event: a new press is given time to be released
// (once or twice), a held one repeats. The driver's counters are cleared on every pass so that
// each press is counted once.
bool KeyInput::mousePass(InputCode& code, uint8_t& column, uint8_t& row) {
    const int32_t ticks = biosTicks();
    bool left = false, middle = false, right = false;
    mouse->status(left, middle, right, column, row);
    const bool event = left || middle || right;
    if (event) {
        code = 0;
        if (moreThanMsApart(ticks, lastEventTicks, newPressAfterMs)) {
            rt::delay(clickWaitMs);
            code = countClicks();
        } else {
            rt::delay(heldRepeatMs);
        }
        lastEventTicks = ticks;
        if (code == 0)
            code = left ? clickLeft : right ? clickRight : clickMiddle;
    }
    uint8_t c = 0, r = 0;
    for (uint16_t button = 0; button <= 2; ++button)
        (void)mouse->pressInfo(button, c, r);
    for (uint16_t button = 0; button <= 2; ++button)
        (void)mouse->releaseInfo(button, c, r);
    return event;
}

// The buttons released since the press; 0 when none was released yet.
InputCode KeyInput::countClicks() const {
    uint8_t c = 0, r = 0;
    const uint8_t left = mouse->releaseInfo(MouseDevice::leftButton, c, r);
    const uint8_t right = mouse->releaseInfo(MouseDevice::rightButton, c, r);
    const uint8_t middle =
        mouseButtons_ > 2 ? mouse->releaseInfo(MouseDevice::middleButton, c, r) : 0;
    if (left >= 2)
        return doubleLeft;
    if (right >= 2)
        return doubleRight;
    if (middle >= 2)
        return doubleMiddle;
    static constexpr InputCode byButtons[8] = {
        0,           clickLeft,       clickRight,       clickLeftRight,
        clickMiddle, clickLeftMiddle, clickRightMiddle, clickAllThree};
    return byButtons[(left > 0 ? 1 : 0) | (right > 0 ? 2 : 0) | (middle > 0 ? 4 : 0)];
}

InputCode KeyInput::readKeyboard() const {
    const auto ch = static_cast<uint8_t>(rt::readKey());
    if (ch != 0)
        return ch;
    const auto code = static_cast<InputCode>(extendedKeyBase + static_cast<uint8_t>(rt::readKey()));
    if (code < cursorBlockFirst || code > cursorBlockLast)
        return code;
    if (altDown())
        return static_cast<InputCode>(code + altOffset);
    if (shiftDown())
        return static_cast<InputCode>(code + shiftOffset);
    if (ctrlDown())
        return static_cast<InputCode>(code + ctrlOffset);
    return code;
}

void KeyInput::setFastRepeat() {
    rt::Registers r;
    r.ax = 0x0305;
    r.bx = 0;  // 250 ms, 30 a second
    rt::intr(0x16, r);
}

bool KeyInput::altDown() const {
    return (keyboardFlags() & altBit) != 0;
}

bool KeyInput::shiftDown() const {
    return (keyboardFlags() & (leftShiftBit | rightShiftBit)) != 0;
}

bool KeyInput::ctrlDown() const {
    return (keyboardFlags() & ctrlBit) != 0;
}

void startKeyInput() {
    lastEventTicks = 0;
    keyInput = rt::make<KeyInput>();
    keyInput->init();
}

}  // namespace tui
