// DOORCHK.EXE, a DOS program of the tests: DOCVIEW.EXE's door and start-up with the run-time
// and no viewer, each operation of runtime/system.h tried against what the PC itself answers.
// It writes one line per check to standard output, "ok NAME" or "FAILED NAME", and ends as its
// last check through the run-time's divide-error routine: "Runtime error 200 at ..." on the
// screen and exit code 200.
#include <stdint.h>

#include "docview/dos/dos_start.h"
#include "runtime/heap.h"
#include "runtime/program.h"
#include "runtime/runtime_handlers.h"
#include "runtime/system.h"

namespace {

void report(bool ok, const char* name) {
    rt::sayThroughDos(ok ? "ok $" : "FAILED $");
    rt::sayThroughDos(name);
}

uint32_t biosTicks() {
    const uint8_t* p = rt::realPtr(0x0040, 0x006C);
    return p[0] | (p[1] << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Below the data segment: the BIOS data, through a pointer that wraps around 4 GiB.
void checkLowMemory() {
    rt::Registers r;
    rt::intr(0x11, r);
    const uint8_t* equipment = rt::realPtr(0x0040, 0x0010);
    report(r.ax == (equipment[0] | (equipment[1] << 8)), "bios-data\r\n$");

    r = rt::Registers{};
    r.ax = 0x3521;
    rt::intr(0x21, r);
    const uint8_t* vector = rt::realPtr(0x0000, 0x21 * 4);
    report(r.bx == (vector[0] | (vector[1] << 8)) && r.es == (vector[2] | (vector[3] << 8)),
           "vectors\r\n$");
}

// The heap beyond 64 KiB: stores, and copies and comparisons by string instructions.
void checkHeap() {
    constexpr uint32_t size = 200000;
    report(rt::memoryLimit() > 300000, "heap-size\r\n$");
    auto* block = static_cast<uint8_t*>(rt::getMem(size));
    for (uint32_t i = 0; i < size / 2; ++i)
        block[i] = static_cast<uint8_t>(i * 7 + (i >> 16));
    __builtin_memcpy(block + size / 2, block, size / 2);
    bool same = __builtin_memcmp(block, block + size / 2, size / 2) == 0;
    same = same && block[size - 1] == block[size / 2 - 1] && block[70000] == block[170000];
    report(same, "heap-copy\r\n$");

    uint16_t segment = 0, offset = 0;
    const bool real = rt::realAddress(block + 100000, segment, offset);
    report(real && rt::realPtr(segment, offset) == block + 100000, "real-address\r\n$");
    rt::freeMem(block, size);
}

// A second on the timer chip is 18.2 BIOS ticks.
void checkWait() {
    const uint32_t before = biosTicks();
    rt::waitMicroseconds(1000000);
    const uint32_t ticks = biosTicks() - before;
    report(ticks >= 17 && ticks <= 20, "wait\r\n$");
}

// The run-time's routines, called through their vectors and thunks.
void checkRoutines() {
    rt::Registers r;
    r.di = 0x0A;  // write fault
    rt::intr(0x24, r);
    report(r.al() == 3 && rt::takeCriticalError() == 0x0A, "critical-error\r\n$");
    r = rt::Registers{};
    rt::intr(0x1B, r);
    report(rt::takeBreak(), "ctrl-break\r\n$");
}

}  // namespace

void dosMain() {
    rt::takeConventionalMemory();
    rt::runtimeStart();
    checkLowMemory();
    checkHeap();
    checkWait();
    checkRoutines();
    rt::Registers r;
    rt::intr(0x00, r);
    rt::sayThroughDos("FAILED divide-error\r\n$");
    rt::halt(0);
}
