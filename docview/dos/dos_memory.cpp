// The start's share-out of conventional memory, once start.S has set up the segments and kept
// the program's own: the run-time's transfer buffer, then the largest block left for the heap.
#include "docview/dos/dos_start.h"
#include "runtime/system.h"

extern "C" char codeBytes[];  // from the linker script

namespace rt {

uint16_t transferBufferSegment = 0;
uint16_t heapParagraphs = 0;

uint32_t codeBytesInImage() {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(codeBytes));
}

namespace {

constexpr uint16_t transferParagraphs = 0x0800;  // 32 KiB

uint16_t largestFreeBlock() {
    Registers r;
    r.setAh(0x48);
    r.bx = 0xFFFF;  // more than there can be: DOS answers with the largest block
    intr(0x21, r);
    return r.carry() ? r.bx : 0xFFFF;
}

}  // namespace

void sayThroughDos(const char* message) {
    Registers r;
    r.setAh(0x09);
    uint16_t offset = 0;
    realAddress(message, r.ds, offset);
    r.dx = offset;
    intr(0x21, r);
}

void takeConventionalMemory() {
    Registers r;
    r.setAh(0x48);
    r.bx = transferParagraphs;
    intr(0x21, r);
    if (r.carry()) {
        sayThroughDos("DOCVIEW needs more conventional memory.\r\n$");
        halt(1);
    }
    transferBufferSegment = r.ax;
    heapParagraphs = largestFreeBlock();
}

}  // namespace rt
