#pragma once
#include <cstdint>

namespace machine {

class Machine;

// Where the machine lives: a real terminal or a headless test bench. The machine calls its
// host whenever the program waits, so the host can pass time, take input and draw.
class Host {
  public:
    virtual ~Host() = default;
    // The program waits `us` microseconds (a delay). Time passes; input may arrive.
    virtual void delay(Machine& m, uint64_t us) = 0;
    // The program polled for input and found none. Let a little time pass, returning as soon
    // as input comes (and at most a few hundredths of a second later otherwise), so that
    // polling loops neither spin nor starve.
    virtual void idle(Machine& m) = 0;
    // The program blocks until a key is in the keyboard buffer.
    virtual void waitForKey(Machine& m) = 0;
    // What DOS writes to the console (its standard output on CON), character by character,
    // besides showing it on the display: a host can show it where the machine has no display.
    virtual void consoleOutput(Machine& m, uint8_t ch) { (void)m, (void)ch; }
    // The program ends with this exit code; the host draws the last screen.
    virtual void programEnded(Machine& m, int exitCode) { (void)m, (void)exitCode; }
};

}  // namespace machine
