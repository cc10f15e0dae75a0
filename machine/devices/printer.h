#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "machine/core/config.h"
#include "machine/devices/host_printout.h"

namespace machine {

class Clock;
class Machine;

// Bits of the printer status byte as the BIOS (17h) gives it.
namespace printer_status {
constexpr uint8_t timeOut = 0x01;  // the BIOS gave up waiting for the printer to take a byte
constexpr uint8_t ioError = 0x08;
constexpr uint8_t selected = 0x10;  // on line
constexpr uint8_t outOfPaper = 0x20;
constexpr uint8_t acknowledge = 0x40;
constexpr uint8_t notBusy = 0x80;
// A program takes the printer for ready when none of these is set.
constexpr uint8_t notReadyBits = timeOut | ioError | outOfPaper;
}  // namespace printer_status

// The printer on the first parallel port. It takes bytes while it is ready, writing each
// through to its target, and groups them into printouts: a printout begins with its first
// byte and ends when the program closes a DOS handle on the printer, when the program ends,
// or when the printer has taken nothing for `idleEndUs` (programs that print through the BIOS
// or the standard printer handle close nothing). A pipe's command runs once a printout.
class Printer {
  public:
    static constexpr uint64_t idleEndUs = 5'000'000;

    Printer(const Clock& clock, const PrinterConfig& config);
    ~Printer();
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    // The status byte (17h AH=02h). A host target that could not be opened now reads as off
    // line before anything is printed.
    uint8_t status() const;
    // Resets the printer (17h AH=01h): a trouble of the host target is tried afresh.
    uint8_t initialise();

    struct Printed {
        size_t taken = 0;
        uint8_t status = 0;  // after the last byte tried; time-out or a fault when one was refused
    };
    // Prints the bytes in order until one is refused.
    Printed print(const uint8_t* bytes, size_t count);

    void endPrintout();
    // Ends a printout that has taken no byte for idleEndUs; one whose last byte was refused
    // waits for the printer instead (someone is loading paper).
    void endIdlePrintout();
    bool printoutOpen() const { return open_; }

    PrinterState state() const { return state_; }
    // What a hand at the printer does: put it on line, load paper, clear a jam.
    void setState(PrinterState state) { state_ = state; }

    // The printouts kept in memory, when the configuration names no target.
    const std::vector<std::string>& printouts() const { return printouts_; }
    // Every byte kept in memory, all printouts together.
    std::string output() const;

  private:
    PrinterState condition() const;
    PrintoutRules targetRules() const;
    bool openPrintout();
    size_t write(const uint8_t* bytes, size_t count);
    size_t roomBeforeFault(size_t count) const;
    void strikeFaults();
    Printed refused(PrinterState why);

    const Clock& clock_;
    PrinterConfig config_;
    PrinterState state_;
    PrinterState hostTrouble_ = PrinterState::Ready;  // what the last write to the host met
    uint64_t printed_ = 0;
    uint64_t lastByteUs_ = 0;
    bool open_ = false;
    bool waiting_ = false;  // the last byte tried was refused
    std::unique_ptr<HostPrintout> host_;
    std::vector<std::string> printouts_;
};

// The printer on LPT1 of this machine.
Printer& printer(Machine& m);
// What it kept in memory, every printout together.
std::string printerOutput(Machine& m);

}  // namespace machine
