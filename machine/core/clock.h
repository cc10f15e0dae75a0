#pragma once
#include <chrono>
#include <cstdint>

#include "machine/core/config.h"

namespace machine {

// The machine's time: either the host's (real) or one that moves only when told (virtual).
class Clock {
  public:
    Clock(bool isVirtual, const DateTime& start);

    bool isVirtual() const { return virtual_; }
    // Microseconds since the machine started.
    uint64_t elapsedUs() const;
    // Virtual clocks only; a real clock ignores it.
    void advance(uint64_t us);
    // Date and time of day now.
    DateTime now() const;
    // Microseconds since local midnight now.
    uint64_t usSinceMidnight() const;
    // Midnights passed since the machine started.
    uint64_t midnightsPassed() const;

  private:
    bool virtual_;
    uint64_t virtualUs_ = 0;
    std::chrono::steady_clock::time_point startSteady_;
    int64_t startEpochDay_;  // days since 1970-01-01 at start
    uint64_t startUsOfDay_;  // microseconds since midnight at start
};

int64_t daysFromCivil(int y, unsigned m, unsigned d);
void civilFromDays(int64_t z, int& y, unsigned& m, unsigned& d);

}  // namespace machine
