#pragma once
#include <cstdint>

namespace machine {

class FrontPanel;

// The user's input has ended while the program still waits for it: the terminal hung up, its
// input reached its end, or a test's script ran out. The program can never go on, so this
// unwinds it; the host's owner says why.
struct InputEnded {
    enum class Cause : uint8_t { TerminalHungUp, InputClosed, ScriptRanOut };
    Cause cause;
    const char* what;
};

// Where the machine lives: a real terminal, a headless test bench, a browser. The machine
// calls its host whenever the program waits, so the host can pass time, take input and draw;
// the host sees the machine only through its front panel.
class Host {
  public:
    virtual ~Host() = default;
    // The program waits `us` microseconds (a delay). Time passes; input may arrive.
    virtual void delay(FrontPanel& panel, uint64_t us) = 0;
    // The program polled for input and found none. Let a little time pass, returning as soon
    // as input comes (and at most a few hundredths of a second later otherwise), so that
    // polling loops neither spin nor starve.
    virtual void idle(FrontPanel& panel) = 0;
    // The program blocks until a key is in the keyboard buffer; the machine calls this again
    // until one is.
    virtual void waitForKey(FrontPanel& panel) = 0;
    // What DOS writes to the console (its standard output on CON), character by character,
    // besides showing it on the display: a host can show it where the machine has no display.
    virtual void consoleOutput(FrontPanel& panel, uint8_t ch) { (void)panel, (void)ch; }
    // The program ends with this exit code; the host draws the last screen.
    virtual void programEnded(FrontPanel& panel, int exitCode) { (void)panel, (void)exitCode; }
};

}  // namespace machine
