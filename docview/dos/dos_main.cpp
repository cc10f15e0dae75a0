// docview's start on a real PC, once start.S has set up the segments: the transfer buffer and
// the heap's share of conventional memory, then the program.
#include "docview/dos/dos_start.h"
#include "runtime/system.h"
#include "viewer/docview.h"

extern "C" char codeBytes[];  // from the linker script

namespace rt {

uint16_t transferBufferSegment = 0;
uint16_t heapParagraphs = 0;

uint32_t codeBytesInImage() {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(codeBytes));
}

namespace {

constexpr uint16_t transferParagraphs = 0x0800;  // 32 KiB

// Writes a '$'-ended message through DOS.
void say(const char* message) {
    Registers r;
    r.setAh(0x09);
    uint16_t offset = 0;
    realAddress(message, r.ds, offset);
    r.dx = offset;
    intr(0x21, r);
}

uint16_t largestFreeBlock() {
    Registers r;
    r.setAh(0x48);
    r.bx = 0xFFFF;  // more than there can be: DOS answers with the largest block
    intr(0x21, r);
    return r.carry() ? r.bx : 0xFFFF;
}

}  // namespace

}  // namespace rt

void dosMain() {
    rt::Registers r;
    r.setAh(0x48);
    r.bx = rt::transferParagraphs;
    rt::intr(0x21, r);
    if (r.carry()) {
        rt::say("DOCVIEW needs more conventional memory.\r\n$");
        rt::halt(1);
    }
    rt::transferBufferSegment = r.ax;
    rt::heapParagraphs = rt::largestFreeBlock();
    viewer::runDocview();
    rt::halt(0);
}
