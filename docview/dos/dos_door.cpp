// The run-time's door on a real PC under DOS: each operation of runtime/system.h an
// instruction or a DOS call. The start-up (start.S) has made DS = ES = SS the program's data
// segment with 4 GiB limits, so a real-mode address is an offset from that segment's linear
// address: above it for the heap and the text pages, wrapping around 4 GiB for the BIOS data
// and the vectors below it.
#include "runtime/system.h"

#include "docview/dos/dos_start.h"
#include "runtime/runtime_handlers.h"

extern "C" {
void dosInterrupt(uint8_t vector, rt::Registers& r);  // start.S
extern const uint16_t routineThunkOffsets[rt::routinePlaces];
rt::InterruptRoutine routineTable[rt::routinePlaces];
}

namespace rt {

namespace {

constexpr uint8_t dosServices = 0x21;

uint32_t linear(uint16_t segment, uint16_t offset) {
    return (static_cast<uint32_t>(segment) << 4) + offset;
}

}  // namespace

void intr(uint8_t vector, Registers& r) {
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

void setInterruptFlag(bool enabled) {
    if (enabled)
        asm volatile("sti" ::: "memory");
    else
        asm volatile("cli" ::: "memory");
}

uint8_t readFar(uint16_t segment, uint16_t offset) {
    return *static_cast<volatile uint8_t*>(realPtr(segment, offset));
}

void writeFar(uint16_t segment, uint16_t offset, uint8_t value) {
    *static_cast<volatile uint8_t*>(realPtr(segment, offset)) = value;
}

uint8_t* realPtr(uint16_t segment, uint16_t offset) {
    return reinterpret_cast<uint8_t*>(linear(segment, offset) - dataBase);
}

bool realAddress(const void* p, uint16_t& segment, uint16_t& offset) {
    const uint32_t address = dataBase + static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
    if (address >= realMemoryEnd)
        return false;
    segment = static_cast<uint16_t>(address >> 4);
    offset = static_cast<uint16_t>(address & 0xF);
    return true;
}

void placeRoutine(uint8_t place, InterruptRoutine routine, uint16_t& segment, uint16_t& offset) {
    routineTable[place] = routine;
    segment = codeSegment;
    offset = routineThunkOffsets[place];
}

uint16_t transferSegment() {
    return transferBufferSegment;
}

void waitMicroseconds(uint64_t us) {
    waitTimerClocks(us);
}

uint32_t memoryLimit() {
    return static_cast<uint32_t>(heapParagraphs) << 4;
}

uint8_t* reserveHeap(uint32_t bytes) {
    if (bytes > memoryLimit())
        return nullptr;
    Registers r;
    r.setAh(0x48);
    r.bx = static_cast<uint16_t>((bytes + 15) >> 4);
    intr(dosServices, r);
    return r.carry() ? nullptr : realPtr(r.ax, 0);
}

void releaseHeap(uint8_t* base, uint32_t) {
    uint16_t segment = 0, offset = 0;
    if (!realAddress(base, segment, offset))
        return;
    Registers r;
    r.setAh(0x49);
    r.es = segment;
    intr(dosServices, r);
}

bool codeDistance(const void* address, uint32_t& distance) {
    // A return address is an offset into the code segment, as the linker's map shows it.
    distance = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address));
    return distance < codeBytesInImage();
}

uint64_t pcIdentity() {
    return 1;
}

uint16_t startStackSegment() {
    return dataSegment;
}

void halt(uint8_t exitCode) {
    restoreRuntimeHandlers();
    for (;;) {
        Registers r;
        r.ax = static_cast<uint16_t>(0x4C00 | exitCode);
        intr(dosServices, r);
    }
}

}  // namespace rt
