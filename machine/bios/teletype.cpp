#include "machine/bios/teletype.h"

#include "machine/core/host.h"
#include "machine/core/machine.h"

namespace machine {

void teletype(Machine& m, uint8_t ch) {
    Registers r;
    r.setAh(0x0E);
    r.setAl(ch);
    r.setBh(m.peek8(bda::activePage));
    m.interrupt(0x10, r);
}

void teletype(Machine& m, std::string_view text) {
    for (char c : text)
        teletype(m, static_cast<uint8_t>(c));
}

void consoleOut(Machine& m, uint8_t ch) {
    m.host().consoleOutput(m.panel(), ch);  // first: the host sees where the cursor stood
    teletype(m, ch);
}

}  // namespace machine
