// The run-time's one door to the virtual PC: every operation the run-time needs of the machine
// beneath it goes through here, and no other file of the run-time, the toolkit or the programs
// knows the machine.
#include "runtime/system.h"

#include <dlfcn.h>
#include <sys/mman.h>

#include "machine/core/machine.h"
#include "runtime/runtime_handlers.h"

namespace rt {

namespace {

// Where the run-time's routines lie in the program's code on the virtual PC: one paragraph
// each from 1000:0100 on.
constexpr uint16_t routineSegment = 0x1000;
constexpr uint16_t firstRoutineOffset = 0x0100;
constexpr uint16_t routineSpacing = 0x10;

// A free 64 KiB of conventional memory, which the virtual PC's DOS leaves to the program.
constexpr uint16_t transferBufferSegment = 0x2000;

}  // namespace

void intr(uint8_t vector, Registers& r) {
    machine::Machine::current().interrupt(vector, r);
}

uint8_t portIn(uint16_t port) {
    return machine::Machine::current().in(port);
}

void portOut(uint16_t port, uint8_t value) {
    machine::Machine::current().out(port, value);
}

void setInterruptFlag(bool enabled) {
    machine::Machine::current().setInterruptFlag(enabled);
}

uint8_t readFar(uint16_t segment, uint16_t offset) {
    return machine::Machine::current().peek8(machine::linearAddress(segment, offset));
}

void writeFar(uint16_t segment, uint16_t offset, uint8_t value) {
    machine::Machine::current().poke8(machine::linearAddress(segment, offset), value);
}

uint8_t* realPtr(uint16_t segment, uint16_t offset) {
    return machine::Machine::current().at(segment, offset);
}

bool realAddress(const void* p, uint16_t& segment, uint16_t& offset) {
    return machine::Machine::current().toRealAddress(p, segment, offset);
}

void placeRoutine(uint8_t place, InterruptRoutine routine, uint16_t& segment, uint16_t& offset) {
    segment = routineSegment;
    offset = static_cast<uint16_t>(firstRoutineOffset + place * routineSpacing);
    machine::Machine::current().defineProgramRoutine(segment, offset, routine);
}

uint16_t transferSegment() {
    return transferBufferSegment;
}

void waitMicroseconds(uint64_t us) {
    machine::Machine::current().delay(us);
}

uint32_t memoryLimit() {
    return machine::Machine::current().config().memoryLimit;
}

uint8_t* reserveHeap(uint32_t bytes) {
    // Reserved, not committed: pages cost memory only once a block touches them.
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    // Large pages where the kernel offers them: a big document touches the heap page after
    // page, and 2 MiB pages take the cost of those first touches away.
    madvise(p, bytes, MADV_HUGEPAGE);
    return static_cast<uint8_t*>(p);
}

void releaseHeap(uint8_t* base, uint32_t bytes) {
    munmap(base, bytes);
}

bool codeDistance(const void* address, uint32_t& distance) {
    // Addresses of a position-independent program move from run to run; the distance from
    // the start of the executable does not, so a report can be matched against a map.
    Dl_info info{};
    if (dladdr(address, &info) == 0 || info.dli_fbase == nullptr)
        return false;
    distance = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address) -
                                     reinterpret_cast<uintptr_t>(info.dli_fbase));
    return true;
}

uint64_t pcIdentity() {
    return machine::Machine::current().serial();
}

uint16_t startStackSegment() {
    return machine::Machine::current().programStackSegment();
}

void halt(uint8_t exitCode) {
    restoreRuntimeHandlers();
    Registers r;
    r.ax = static_cast<uint16_t>(0x4C00 | exitCode);
    intr(0x21, r);
    // DOS does not come back from 4Ch; should an odd machine do so, end all the same.
    machine::Machine::current().exitProgram(exitCode);
}

}  // namespace rt
