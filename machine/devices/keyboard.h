#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>

namespace machine {

// Modifier bits of the BIOS keyboard flag byte at 0040:0017h.
enum KeyFlags : uint8_t {
    rightShiftFlag = 0x01,
    leftShiftFlag = 0x02,
    ctrlFlag = 0x04,
    altFlag = 0x08,
};

// One keystroke as the BIOS stores it, with the modifiers that were held when it was typed.
struct KeyStroke {
    uint8_t ch = 0;     // character code; 0 (or E0h) for an extended key
    uint8_t scan = 0;   // scan code
    uint8_t flags = 0;  // KeyFlags held with the key
};

// The BIOS keyboard buffer. Terminals report modifiers only together with a key, so each
// stroke carries its own; reading a stroke puts them into the flag byte.
class Keyboard {
  public:
    static constexpr size_t capacity = 256;

    // False when the buffer is full (the stroke is lost, as on the real machine).
    bool push(const KeyStroke& k);
    bool empty() const { return buffer_.empty(); }
    const KeyStroke& front() const { return buffer_.front(); }
    KeyStroke pop();
    size_t size() const { return buffer_.size(); }
    void clear() { buffer_.clear(); }

    // Typematic rate as last set through 16h AX=0305h.
    uint8_t typematicDelay = 1, typematicRate = 0x0C;
    bool typematicSet = false;

  private:
    std::deque<KeyStroke> buffer_;
};

}  // namespace machine
