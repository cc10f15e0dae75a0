// The picture program's PC on a real one: each operation an instruction or two. The start-up
// (start.S) has pointed DS, ES and SS at the program's own segment, so the load image is the
// near data; far memory goes through FS, which the compiled code never uses.
#include "picshow/pc.h"

extern "C" void dosInterrupt(uint8_t vector, picshow::Registers& r);
extern "C" char codeEnd[];  // from the linker script

namespace picshow {

void interrupt(uint8_t vector, Registers& r) {
    dosInterrupt(vector, r);
}

uint8_t portIn(uint16_t port) {
    uint8_t value;
    asm volatile("inb %w1, %0" : "=a"(value) : "Nd"(port));
    return value;
}

void portOut(uint16_t port, uint8_t value) {
    asm volatile("outb %0, %w1" : : "a"(value), "Nd"(port));
}

void disableInterrupts() {
    asm volatile("cli" ::: "memory");
}

void enableInterrupts() {
    asm volatile("sti" ::: "memory");
}

uint8_t peekByte(uint16_t segment, uint16_t offset) {
    uint8_t value;
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%w2), %0"
                 : "=q"(value)
                 : "r"(segment), "b"(offset)
                 : "memory");
    return value;
}

void pokeByte(uint16_t segment, uint16_t offset, uint8_t value) {
    asm volatile("movw %w0, %%fs\n\tmovb %2, %%fs:(%w1)"
                 :
                 : "r"(segment), "b"(offset), "q"(value)
                 : "memory");
}

uint16_t peekWord(uint16_t segment, uint16_t offset) {
    uint16_t value;
    asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%w2), %0"
                 : "=r"(value)
                 : "r"(segment), "b"(offset)
                 : "memory");
    return value;
}

void pokeWord(uint16_t segment, uint16_t offset, uint16_t value) {
    asm volatile("movw %w0, %%fs\n\tmovw %2, %%fs:(%w1)"
                 :
                 : "r"(segment), "b"(offset), "r"(value)
                 : "memory");
}

uint16_t programSegment() {
    uint16_t segment;
    asm("movw %%cs, %0" : "=r"(segment));
    return segment;
}

uint16_t imageWord(uint16_t offset) {
    return *reinterpret_cast<volatile uint16_t*>(uintptr_t{offset});
}

void setImageWord(uint16_t offset, uint16_t value) {
    *reinterpret_cast<volatile uint16_t*>(uintptr_t{offset}) = value;
}

uint8_t imageByte(uint16_t offset) {
    return *reinterpret_cast<volatile uint8_t*>(uintptr_t{offset});
}

uint16_t codeEnd() {
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(::codeEnd));
}

}  // namespace picshow
