#include "viewer/blinking.h"

#include "runtime/system.h"

namespace viewer {

void setBlinking(bool on) {
    rt::Registers r;
    r.ax = 0x1003;
    r.setBl(on ? 1 : 0);
    rt::intr(0x10, r);
}

}  // namespace viewer
