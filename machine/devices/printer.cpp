#include "machine/devices/printer.h"

#include "machine/core/clock.h"
#include "machine/core/machine.h"
#include "machine/devices/host_printout.h"

namespace machine {

namespace {

using namespace printer_status;

// The lines a printer in each state shows the port. Off line it is busy and signals an error;
// out of paper it is busy, still selected, with the paper end and the error lines up; a fault
// on line is an error while not busy, so the BIOS strobes the byte and sees it refused.
uint8_t statusOf(PrinterState s) {
    switch (s) {
        case PrinterState::Ready:
            return notBusy | selected;  // 90h
        case PrinterState::OffLine:
            return ioError;  // 08h
        case PrinterState::OutOfPaper:
            return outOfPaper | selected | ioError;  // 38h
        case PrinterState::Busy:
            return selected;  // 10h
        case PrinterState::Error:
            return notBusy | selected | ioError;  // 98h
    }
    return ioError;
}

// What the BIOS gives for a byte the printer did not take: a busy printer kept it waiting
// until the BIOS gave up; one that was not busy took the strobe and signalled its error.
uint8_t refusedStatusOf(PrinterState s) {
    const uint8_t lines = statusOf(s);
    return (lines & notBusy) != 0 ? lines : static_cast<uint8_t>(lines | timeOut);
}

PrinterState troubleOf(HostPrintout::Outcome outcome) {
    switch (outcome) {
        case HostPrintout::Outcome::Written:
            return PrinterState::Ready;
        case HostPrintout::Outcome::TimedOut:
            return PrinterState::Busy;
        case HostPrintout::Outcome::Failed:
            return PrinterState::Error;
    }
    return PrinterState::Error;
}

}  // namespace

Printer::Printer(const Clock& clock, const PrinterConfig& config)
    : clock_(clock), config_(config), state_(config.state) {
    strikeFaults();  // a fault after no bytes at all is there from the start
}

Printer::~Printer() {
    endPrintout();
}

PrintoutRules Printer::targetRules() const {
    return {config_.ownFileOnly, config_.keepOut};
}

PrinterState Printer::condition() const {
    return state_ != PrinterState::Ready ? state_ : hostTrouble_;
}

uint8_t Printer::status() const {
    const PrinterState now = condition();
    if (now == PrinterState::Ready && !open_ && !config_.target.empty() &&
        !HostPrintout::reachable(config_.target, targetRules()))
        return statusOf(PrinterState::OffLine);
    return statusOf(now);
}

uint8_t Printer::initialise() {
    hostTrouble_ = PrinterState::Ready;
    return status();
}

Printer::Printed Printer::print(const uint8_t* bytes, size_t count) {
    if (count == 0)
        return {0, status()};
    if (state_ != PrinterState::Ready)
        return refused(state_);
    if (!open_ && !openPrintout()) {
        hostTrouble_ = PrinterState::OffLine;
        return refused(hostTrouble_);
    }
    const size_t taken = write(bytes, roomBeforeFault(count));
    printed_ += taken;
    if (taken > 0)
        lastByteUs_ = clock_.elapsedUs();
    strikeFaults();
    if (taken < count)
        return {taken, refused(condition()).status};
    waiting_ = false;
    return {taken, statusOf(PrinterState::Ready)};
}

Printer::Printed Printer::refused(PrinterState why) {
    waiting_ = true;
    return {0, refusedStatusOf(why)};
}

bool Printer::openPrintout() {
    if (!config_.target.empty()) {
        host_ = HostPrintout::open(config_.target, targetRules());
        if (!host_)
            return false;
    } else {
        printouts_.emplace_back();
    }
    hostTrouble_ = PrinterState::Ready;
    open_ = true;
    lastByteUs_ = clock_.elapsedUs();
    return true;
}

size_t Printer::write(const uint8_t* bytes, size_t count) {
    if (!host_) {
        printouts_.back().append(reinterpret_cast<const char*>(bytes), count);
        return count;
    }
    const HostPrintout::Result result = host_->write(bytes, count);
    hostTrouble_ = troubleOf(result.outcome);
    // A target that failed is let go; the next try opens it anew (a restarted command, a
    // file on a disk that has room again).
    if (result.outcome == HostPrintout::Outcome::Failed)
        endPrintout();
    return result.written;
}

size_t Printer::roomBeforeFault(size_t count) const {
    uint64_t room = count;
    for (const auto& at : {config_.paperRunsOutAfter, config_.errorAfter})
        if (at && *at - printed_ < room)
            room = *at - printed_;
    return static_cast<size_t>(room);
}

void Printer::strikeFaults() {
    if (config_.paperRunsOutAfter && printed_ >= *config_.paperRunsOutAfter) {
        state_ = PrinterState::OutOfPaper;
        config_.paperRunsOutAfter.reset();
    }
    if (config_.errorAfter && printed_ >= *config_.errorAfter) {
        state_ = PrinterState::Error;
        config_.errorAfter.reset();
    }
}

void Printer::endPrintout() {
    host_.reset();
    open_ = false;
}

void Printer::endIdlePrintout() {
    if (open_ && !waiting_ && clock_.elapsedUs() - lastByteUs_ >= idleEndUs)
        endPrintout();
}

std::string Printer::output() const {
    std::string all;
    for (const std::string& p : printouts_)
        all += p;
    return all;
}

Printer& printer(Machine& m) {
    return m.printer();
}

std::string printerOutput(Machine& m) {
    return m.printer().output();
}

}  // namespace machine
