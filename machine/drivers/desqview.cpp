#include "machine/core/machine.h"

namespace machine {

namespace {

constexpr uint8_t dosVector = 0x21;
constexpr uint8_t videoVector = 0x10;

// The installation check asks for the date 'DE':'SQ' - a date DOS refuses, so without the
// multitasker DOS's own answer (AL = FFh, invalid date) already says "not installed".
constexpr uint16_t checkFunction = 0x2B01;
constexpr uint16_t checkCx = 0x4445;
constexpr uint16_t checkDx = 0x5351;
constexpr uint16_t version = 0x0252;  // 2.52: AH major, AL minor

// The text buffer the multitasker keeps for a program in its window: a page of conventional
// memory that DOS and the other devices of this machine leave alone.
constexpr uint16_t shadowBufferSegment = 0x9000;
constexpr uint32_t shadowBufferBytes = 80u * 50u * 2u;

bool isInstallationCheck(const Registers& r) {
    return r.ax == checkFunction && r.cx == checkCx && r.dx == checkDx;
}

}  // namespace

void installDesqview(Machine& m) {
    if (m.config().desqview) {
        // The buffer starts as a copy of the screen would, blank cells in the normal colour.
        for (uint32_t i = 0; i < shadowBufferBytes; i += 2) {
            const uint32_t a = linearAddress(shadowBufferSegment, static_cast<uint16_t>(i));
            m.poke8(a, ' ');
            m.poke8(a + 1, 0x07);
        }
        m.hookInterrupt(dosVector, [](Registers& r) {
            if (!isInstallationCheck(r))
                return false;
            r.ax = version;
            return true;
        });
        m.hookInterrupt(videoVector, [](Registers& r) {
            if (r.ah() != 0xFE)
                return false;
            r.es = shadowBufferSegment;
            r.di = 0;
            return true;
        });
        return;
    }
    // Without the multitasker the check reaches DOS's "set date", which refuses the date.
    m.hookInterrupt(dosVector, [](Registers& r) {
        if (!isInstallationCheck(r))
            return false;
        r.setAl(0xFF);
        return true;
    });
}

}  // namespace machine
