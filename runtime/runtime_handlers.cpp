#include "runtime/runtime_handlers.h"

#include "runtime/dos.h"
#include "runtime/run_error.h"
#include "runtime/system.h"

namespace rt {

namespace {

struct Vector {
    uint16_t segment = 0, offset = 0;
};

struct Kept {
    uint8_t vector;
    uint8_t place;  // of the routine in the program's code
    InterruptRoutine routine;
    Vector earlier;
};

constexpr uint8_t divisionByZero = 200;
constexpr uint8_t breakExitCode = 255;
constexpr uint8_t criticalFail = 3;

uint8_t criticalCode = 0;
bool breakSeen = false;

void divideError(Registers&) {
    runError(divisionByZero);
}

void ctrlBreak(Registers&) {
    breakSeen = true;
}

void ctrlC(Registers&) {
    halt(breakExitCode);
}

void criticalError(Registers& r) {
    criticalCode = static_cast<uint8_t>(r.di & 0xFF);
    r.setAl(criticalFail);
}

Kept handlers[] = {
    {0x00, 0, divideError, {}},
    {0x1B, 1, ctrlBreak, {}},
    {0x23, 2, ctrlC, {}},
    {0x24, 3, criticalError, {}},
};
static_assert(sizeof handlers / sizeof handlers[0] <= routinePlaces);

Vector placeOf(const Kept& k) {
    Vector place;
    placeRoutine(k.place, k.routine, place.segment, place.offset);
    return place;
}

bool pointsAtOurs(const Vector& v, const Kept& k) {
    const Vector ours = placeOf(k);
    return v.segment == ours.segment && v.offset == ours.offset;
}

}  // namespace

void installRuntimeHandlers() {
    criticalCode = 0;
    breakSeen = false;
    for (Kept& k : handlers) {
        Vector now;
        getIntVec(k.vector, now.segment, now.offset);
        // Started twice, the run-time must not keep its own handler as the one to put back.
        if (!pointsAtOurs(now, k))
            k.earlier = now;
        const Vector ours = placeOf(k);
        setIntVec(k.vector, ours.segment, ours.offset);
    }
}

void restoreRuntimeHandlers() {
    for (const Kept& k : handlers) {
        Vector now;
        getIntVec(k.vector, now.segment, now.offset);
        if (pointsAtOurs(now, k))
            setIntVec(k.vector, k.earlier.segment, k.earlier.offset);
    }
}

uint8_t takeCriticalError() {
    const uint8_t code = criticalCode;
    criticalCode = 0;
    return code;
}

bool takeBreak() {
    const bool seen = breakSeen;
    breakSeen = false;
    return seen;
}

}  // namespace rt
