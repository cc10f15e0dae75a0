#include "runtime/system.h"

#include "machine/core/machine.h"
#include "runtime/runtime_handlers.h"

namespace rt {

void intr(uint8_t vector, Registers& r) {
    machine::Machine::current().interrupt(vector, r);
}

uint8_t portIn(uint16_t port) {
    return machine::Machine::current().in(port);
}

void portOut(uint16_t port, uint8_t value) {
    machine::Machine::current().out(port, value);
}

uint8_t* realPtr(uint16_t segment, uint16_t offset) {
    return machine::Machine::current().at(segment, offset);
}

bool realAddress(const void* p, uint16_t& segment, uint16_t& offset) {
    return machine::Machine::current().toRealAddress(p, segment, offset);
}

void placeRoutine(uint16_t segment, uint16_t offset, InterruptRoutine routine) {
    machine::Machine::current().defineProgramRoutine(segment, offset, routine);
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
