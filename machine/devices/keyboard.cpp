#include "machine/devices/keyboard.h"

namespace machine {

bool Keyboard::push(const KeyStroke& k) {
    if (buffer_.size() >= capacity)
        return false;
    buffer_.push_back(k);
    return true;
}

KeyStroke Keyboard::pop() {
    KeyStroke k = buffer_.front();
    buffer_.pop_front();
    return k;
}

}  // namespace machine
