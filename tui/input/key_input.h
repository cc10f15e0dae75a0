#pragma once
#include <cstdint>

#include "tui/input/input_codes.h"

namespace tui {

// Called over and over while the program waits for input; must be short.
using IdleHook = void (*)();
// Sees every code before the caller does and may change it.
using KeyHook = void (*)(InputCode& code);

// The hooks that do nothing, to switch a hook off.
void noIdleHook();
void noKeyHook(InputCode& code);

// The keyboard and the mouse buttons as one stream of input codes.
class KeyInput {
  public:
    // Takes the mouse into use when tui::mouse found a driver.
    void init();

    // Waits for the next code, running the idle hook on every pass, then passes the code
    // through the key hook and keeps it with the mouse cell of the wait's last reading.
    void readInput();
    InputCode getKey();
    InputCode lastKey() const { return lastCode_; }
    // Meaningful with mouse codes only.
    uint8_t lastMouseColumn() const { return lastColumn_; }
    uint8_t lastMouseRow() const { return lastRow_; }

    void setIdleHook(IdleHook hook) { idleHook_ = hook; }
    void setKeyHook(KeyHook hook) { keyHook_ = hook; }

    // First repeat after 250 ms, then 30 a second.
    void setFastRepeat();

    // The modifier keys as the BIOS sees them now.
    bool altDown() const;
    bool shiftDown() const;
    bool ctrlDown() const;

  private:
    bool mousePass(InputCode& code, uint8_t& column, uint8_t& row);
    InputCode countClicks() const;
    InputCode readKeyboard() const;

    bool mouseInUse_;
    InputCode lastCode_;
    uint8_t lastColumn_;
    uint8_t lastRow_;
    IdleHook idleHook_;
    KeyHook keyHook_;
    uint8_t mouseButtons_;
};

// The program's key input, made on the run-time heap by startKeyInput() after startMouse().
extern KeyInput* keyInput;
void startKeyInput();

}  // namespace tui
