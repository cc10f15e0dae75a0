#pragma once
#include <memory>

#include "headless/headless_host.h"
#include "machine/core/config.h"
#include "machine/core/machine.h"

namespace testing_support {

// A machine configuration for tests: virtual time, everything else at its default.
inline machine::MachineConfig virtualConfig() {
    machine::MachineConfig c;
    c.virtualClock = true;
    return c;
}

// The same with a mouse driver of this kind; without one the 33h vector holds `vector`.
inline machine::MachineConfig withMouse(
    machine::MouseKind kind, machine::NoDriverVector vector = machine::NoDriverVector::Nil) {
    machine::MachineConfig c = virtualConfig();
    c.mouse = kind;
    c.noDriverVector = vector;
    return c;
}

// Issues a software interrupt with AX to DX set and gives back the registers it left.
inline machine::Registers callInterrupt(machine::Machine& m, uint8_t vector, uint16_t ax,
                                        uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    machine::Registers r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    m.interrupt(vector, r);
    return r;
}

// A fresh headless machine with its input script. Build the script before run().
class TestMachine {
  public:
    explicit TestMachine(const machine::MachineConfig& config = virtualConfig())
        : host_(std::make_unique<machine::HeadlessHost>()),
          machine_(std::make_unique<machine::Machine>(config, *host_)) {}

    machine::Machine& machine() { return *machine_; }
    machine::Machine* operator->() { return machine_.get(); }
    machine::InputScript& script() { return host_->script(); }
    machine::HeadlessHost& host() { return *host_; }

    // Runs a program on this machine and gives its exit code.
    template <class F>
    int run(F&& program) {
        return machine_->run(std::forward<F>(program));
    }

    // The cell (1-based column and row) of the text page at segment seg, 80 columns.
    uint8_t charAt(int x, int y, uint16_t seg = 0xB800) {
        return *machine_->at(seg, static_cast<uint16_t>(((y - 1) * 80 + (x - 1)) * 2));
    }
    uint8_t attrAt(int x, int y, uint16_t seg = 0xB800) {
        return *machine_->at(seg, static_cast<uint16_t>(((y - 1) * 80 + (x - 1)) * 2 + 1));
    }

  private:
    std::unique_ptr<machine::HeadlessHost> host_;
    std::unique_ptr<machine::Machine> machine_;
};

}  // namespace testing_support
