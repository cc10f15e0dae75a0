// The door's busy wait on the timer chip. Counter 0 ticks at 1,193,182 Hz and runs the BIOS
// clock, so it is only read, never programmed: latched and read often enough that it cannot
// wrap unseen (every 27 ms at least), the differences add up to the time gone by.
#include "docview/dos/dos_start.h"

namespace rt {

namespace {

constexpr uint8_t timerCommand = 0x43, timerCounter0 = 0x40;

uint16_t latchedCount() {
    uint16_t count;
    // Latch and both reads as one: nothing else may latch the counter between them.
    asm volatile(
        "pushfw\n\tcli\n\t"
        "movb $0x00, %%al\n\toutb %%al, %1\n\t"
        "inb %2, %%al\n\tmovb %%al, %%ah\n\tinb %2, %%al\n\txchgb %%al, %%ah\n\t"
        "popfw"
        : "=&a"(count)
        : "N"(timerCommand), "N"(timerCounter0)
        : "memory");
    return count;
}

// How far the count goes in one clock: in the square wave mode (3), which the BIOS sets up,
// by two, twice a period; in the rate generator mode (2) by one. The read-back command tells.
uint16_t countsPerClock() {
    uint8_t status;
    asm volatile(
        "pushfw\n\tcli\n\t"
        "movb $0xE2, %%al\n\toutb %%al, %1\n\tinb %2, %%al\n\t"
        "popfw"
        : "=&a"(status)
        : "N"(timerCommand), "N"(timerCounter0)
        : "memory");
    return ((status >> 1) & 3) == 3 ? 2 : 1;
}

// Clocks in `us` microseconds up to a second, without 64-bit division: 1.193182 per
// microsecond, to within 0.02%.
uint32_t clocksIn(uint32_t us) {
    return us + (us / 1000) * 193 + (us % 1000) * 193 / 1000;
}

}  // namespace

void waitTimerClocks(uint64_t us) {
    constexpr uint32_t second = 1000000;
    const uint16_t step = countsPerClock();
    while (us > 0) {
        const uint32_t part = us > second ? second : static_cast<uint32_t>(us);
        us -= part;
        const uint32_t counts = clocksIn(part) * step;
        uint16_t last = latchedCount();
        for (uint32_t gone = 0; gone < counts;) {
            const uint16_t now = latchedCount();
            gone += static_cast<uint16_t>(last - now);
            last = now;
        }
    }
}

}  // namespace rt
