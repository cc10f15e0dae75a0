// The run-time's one door to the virtual PC: every operation the run-time needs of the machine
// beneath it goes through here, and no other file of the run-time, the toolkit or the programs
// knows the machine.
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

void placeRoutine(uint16_t segment, uint16_t offset, InterruptRoutine routine) {
    machine::Machine::current().defineProgramRoutine(segment, offset, routine);
}

void waitMicroseconds(uint64_t us) {
    machine::Machine::current().delay(us);
}

uint32_t memoryLimit() {
    return machine::Machine::current().config().memoryLimit;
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
