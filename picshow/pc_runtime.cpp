// The picture program's PC on the virtual machine: each operation through the run-time.
#include "picshow/image_layout.h"
#include "picshow/pc.h"
#include "runtime/system.h"

namespace picshow {

void interrupt(uint8_t vector, Registers& r) {
    rt::intr(vector, r);
}

uint8_t portIn(uint16_t port) {
    return rt::portIn(port);
}

void portOut(uint16_t port, uint8_t value) {
    rt::portOut(port, value);
}

void disableInterrupts() {
    rt::setInterruptFlag(false);
}

void enableInterrupts() {
    rt::setInterruptFlag(true);
}

// Loads and stores on the PC's bus, so that the adapter's memory answers each one as the
// display code makes it: a probe of absent memory reads FFh, a store into the planes' window
// lands in the planes the map mask enables.
uint8_t peekByte(uint16_t segment, uint16_t offset) {
    return rt::readFar(segment, offset);
}

void pokeByte(uint16_t segment, uint16_t offset, uint8_t value) {
    rt::writeFar(segment, offset, value);
}

// A word at offset FFFFh takes its high byte from the start of the segment, as on the CPU.
uint16_t peekWord(uint16_t segment, uint16_t offset) {
    return static_cast<uint16_t>(peekByte(segment, offset) |
                                 peekByte(segment, static_cast<uint16_t>(offset + 1)) << 8);
}

void pokeWord(uint16_t segment, uint16_t offset, uint16_t value) {
    pokeByte(segment, offset, static_cast<uint8_t>(value));
    pokeByte(segment, static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
}

// An .EXE's load image begins right after its segment prefix (100h bytes), which DOS
// reports. Asked once per PC: the answer does not change while the program runs.
uint16_t programSegment() {
    static uint64_t askedOn = 0;
    static uint16_t segment = 0;
    if (askedOn != rt::pcIdentity()) {
        Registers r;
        r.ax = 0x6200;
        interrupt(0x21, r);
        segment = static_cast<uint16_t>(r.bx + 0x10);
        askedOn = rt::pcIdentity();
    }
    return segment;
}

uint16_t imageWord(uint16_t offset) {
    return peekWord(programSegment(), offset);
}

void setImageWord(uint16_t offset, uint16_t value) {
    pokeWord(programSegment(), offset, value);
}

uint8_t imageByte(uint16_t offset) {
    return peekByte(programSegment(), offset);
}

// The virtual PC runs the display code natively, so the image's code room holds whatever the
// packer put there; the stack the layout puts after it, at the code's next paragraph, tells
// where it ends, as near as the data's place needs. A program started without its stack
// in its image keeps the shipped room.
uint16_t codeEnd() {
    const uint16_t stack = rt::startStackSegment(), image = programSegment();
    if (stack <= image || stack - image > 0x0FFF)
        return layout::shippedCodeEnd;
    return static_cast<uint16_t>((stack - image) * 16);
}

}  // namespace picshow
