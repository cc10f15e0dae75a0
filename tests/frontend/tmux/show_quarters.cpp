// A program on the virtual PC for the check of pictures in tmux (picture_symbols.sh): it shows
// red, green, blue and white quarters in mode 13h and waits for a key, then writes "text again"
// in text mode and waits for another. The terminal host asks tmux what it can do, as the
// programs' hosts do.
#include <cstdint>

#include "frontend/terminal_host.h"
#include "machine/core/config.h"
#include "machine/core/machine.h"

namespace {

void call(machine::Machine& pc, uint8_t vector, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0,
          uint16_t dx = 0) {
    machine::Registers r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    pc.interrupt(vector, r);
}

// DAC register `index` to 6-bit red, green and blue.
void setDac(machine::Machine& pc, uint8_t index, uint8_t r, uint8_t g, uint8_t b) {
    call(pc, 0x10, 0x1010, index, static_cast<uint16_t>(g << 8 | b), static_cast<uint16_t>(r << 8));
}

}  // namespace

int main() {
    frontend::TerminalHost host;
    machine::Machine pc(machine::MachineConfig{}, host);
    return pc.run([&pc] {
        call(pc, 0x10, 0x0013);
        setDac(pc, 1, 63, 0, 0);
        setDac(pc, 2, 0, 63, 0);
        setDac(pc, 3, 0, 0, 63);
        setDac(pc, 4, 63, 63, 63);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                *pc.at(0xA000, static_cast<uint16_t>(y * 320 + x)) =
                    static_cast<uint8_t>(y < 100 ? (x < 160 ? 1 : 2) : (x < 160 ? 3 : 4));
        call(pc, 0x16, 0x0000);

        call(pc, 0x10, 0x0003);
        const char text[] = "text again";
        for (uint16_t i = 0; text[i] != 0; ++i) {
            *pc.at(0xB800, static_cast<uint16_t>(i * 2)) = static_cast<uint8_t>(text[i]);
            *pc.at(0xB800, static_cast<uint16_t>(i * 2 + 1)) = 0x07;
        }
        call(pc, 0x16, 0x0000);
    });
}
