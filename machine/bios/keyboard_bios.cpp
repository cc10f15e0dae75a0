// The keyboard BIOS (16h): keys from the buffer, the modifier flags, the typematic rate.
#include "machine/core/bios_data_area.h"
#include "machine/core/machine.h"
#include "machine/devices/keyboard.h"

namespace machine {

namespace {

constexpr uint8_t modifierMask = rightShiftFlag | leftShiftFlag | ctrlFlag | altFlag;

// The flag byte shows the modifiers that came with the key now at hand.
void showModifiers(Machine& m, uint8_t flags) {
    const uint8_t old = m.peek8(bda::keyboardFlags);
    m.poke8(bda::keyboardFlags,
            static_cast<uint8_t>((old & ~modifierMask) | (flags & modifierMask)));
}

uint16_t keyWord(const KeyStroke& k) {
    return static_cast<uint16_t>(k.scan << 8 | k.ch);
}

bool keyboardService(Machine& m, Registers& r) {
    Keyboard& kb = m.keyboard();
    switch (r.ah()) {
        case 0x00:  // read key, waiting for one
        case 0x10: {
            m.waitForKey();
            const KeyStroke k = kb.pop();
            showModifiers(m, k.flags);
            r.ax = keyWord(k);
            return true;
        }
        case 0x01:  // key available?
        case 0x11:
            if (kb.empty()) {
                m.idle();
            }
            if (kb.empty()) {
                r.setZero(true);
            } else {
                showModifiers(m, kb.front().flags);
                r.setZero(false);
                r.ax = keyWord(kb.front());
            }
            return true;
        case 0x02:  // modifier flags
            r.setAl(m.peek8(bda::keyboardFlags));
            return true;
        case 0x03:  // typematic rate
            if (r.al() == 0x05) {
                kb.typematicDelay = r.bh();
                kb.typematicRate = r.bl();
                kb.typematicSet = true;
            }
            return true;
        case 0x05:  // store a keystroke
            r.setAl(kb.push(KeyStroke{r.cl(), r.ch(), 0}) ? 0 : 1);
            return true;
        default:
            return true;
    }
}

}  // namespace

void installKeyboardBios(Machine& m) {
    m.hookInterrupt(0x16, [&m](Registers& r) { return keyboardService(m, r); });
}

}  // namespace machine
