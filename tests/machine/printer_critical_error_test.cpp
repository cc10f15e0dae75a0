#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/devices/printer.h"
#include "machine/dos/critical_error.h"
#include "machine/dos/printer_driver.h"
#include "tests/support/test_machine.h"

using machine::PrinterConfig;
using machine::PrinterState;
using machine::Registers;
using testing_support::TestMachine;

namespace {

constexpr uint16_t dataSegment = 0x3000;
constexpr uint16_t routineSegment = 0x1234, routineOffset = 0x0100;
constexpr uint16_t standardPrinter = 4;  // PRN, open in every program

machine::MachineConfig withPrinter(const PrinterConfig& printer) {
    machine::MachineConfig config = testing_support::virtualConfig();
    config.printer = printer;
    return config;
}

Registers dos(machine::Machine& m, uint16_t ax, uint16_t bx, std::string_view data) {
    std::memcpy(m.at(dataSegment, 0), data.data(), data.size());
    Registers r;
    r.ax = ax;
    r.bx = bx;
    r.cx = static_cast<uint16_t>(data.size());
    r.ds = dataSegment;
    r.dx = 0;
    m.interrupt(0x21, r);
    return r;
}

uint16_t openLpt1(machine::Machine& m) {
    const Registers r = dos(m, 0x3D01, 0, std::string_view("LPT1", 5));
    EXPECT_FALSE(r.carry());
    return r.ax;
}

Registers write(machine::Machine& m, uint16_t handle, std::string_view bytes) {
    return dos(m, 0x4000, handle, bytes);
}

// What the program's critical-error handler was told.
struct Raised {
    uint8_t ah = 0;
    uint16_t di = 0;
    std::string device;  // the name in the header at BP:SI
};

// Installs a critical-error handler of the program's that notes each call and gives the
// answers in turn, the last one again once they run out.
class ProgramHandler {
  public:
    ProgramHandler(machine::Machine& m, std::vector<uint8_t> answers)
        : m_(m), answers_(std::move(answers)) {
        m.defineProgramRoutine(routineSegment, routineOffset, [this](Registers& r) { on(r); });
        Registers set;
        set.ax = 0x2524;
        set.ds = routineSegment;
        set.dx = routineOffset;
        m.interrupt(0x21, set);
    }
    const std::vector<Raised>& calls() const { return calls_; }
    // Runs when the handler is called, before it answers (a hand at the printer).
    std::function<void()> meanwhile;

  private:
    void on(Registers& r) {
        const uint8_t* header = m_.at(r.bp, r.si);
        calls_.push_back(
            {r.ah(), r.di, std::string(reinterpret_cast<const char*>(header + 10), 8)});
        if (meanwhile)
            meanwhile();
        r.setAl(answers_[std::min(calls_.size(), answers_.size()) - 1]);
    }

    machine::Machine& m_;
    std::vector<uint8_t> answers_;
    std::vector<Raised> calls_;
};

constexpr uint8_t ignore = 0, retry = 1, abort_ = 2, fail = 3;

PrinterConfig paperRunsOutAfter(uint64_t n) {
    PrinterConfig p;
    p.paperRunsOutAfter = n;
    return p;
}

struct Fault {
    const char* what;
    PrinterConfig printer;
    uint16_t driverError;
    const char* printedBefore;
    const char* message;  // DOS's own prompt, for LPT1
};

std::vector<Fault> faults() {
    PrinterConfig error, offLine, busy, unreachable;
    error.errorAfter = 2;
    offLine.state = PrinterState::OffLine;
    busy.state = PrinterState::Busy;
    unreachable.target = "/nonexistent-directory/LPT1.PRN";
    return {
        {"out of paper", paperRunsOutAfter(3), 9, "abc",
         "Printer out of paper error writing device LPT1"},
        {"write fault", error, 0x0A, "ab", "Write fault error writing device LPT1"},
        {"off line", offLine, 2, "", "Not ready error writing device LPT1"},
        {"busy too long", busy, 2, "", "Not ready error writing device LPT1"},
        {"target that cannot be opened", unreachable, 2, "", "Not ready error writing device LPT1"},
    };
}

// Each fault reaches the handler as a write to a character device with the driver's code
// and the device's header; a Fail fails the call and keeps what was printed before.
TEST(PrinterCriticalError, TheHandlerIsToldTheFaultAndTheDevice) {
    for (const Fault& f : faults()) {
        SCOPED_TRACE(f.what);
        TestMachine tm(withPrinter(f.printer));
        ProgramHandler handler(tm.machine(), {fail});
        const Registers r = write(tm.machine(), openLpt1(tm.machine()), "abcdef");
        EXPECT_TRUE(r.carry());
        EXPECT_EQ(r.ax, machine::failOnCriticalError);
        EXPECT_EQ(machine::printerOutput(tm.machine()), f.printedBefore);
        ASSERT_EQ(handler.calls().size(), 1u);
        const Raised& raised = handler.calls()[0];
        EXPECT_EQ(raised.ah & 0x81, 0x81) << "a character device, while writing";
        EXPECT_EQ(raised.ah & 0x38, 0x38) << "ignore, retry and fail allowed";
        EXPECT_EQ(raised.di, f.driverError);
        EXPECT_EQ(raised.device, "LPT1    ");
    }
}

TEST(PrinterCriticalError, TheStandardPrinterHandleNamesPrn) {
    TestMachine tm(withPrinter(paperRunsOutAfter(0)));
    ProgramHandler handler(tm.machine(), {fail});
    EXPECT_TRUE(write(tm.machine(), standardPrinter, "x").carry());
    ASSERT_EQ(handler.calls().size(), 1u);
    EXPECT_EQ(handler.calls()[0].device, "PRN     ");
}

// Paper runs out after "abc" of "abcdef".
TEST(PrinterCriticalError, TheHandlersAnswerIsHonoured) {
    const struct {
        const char* what;
        std::vector<uint8_t> answers;
        bool loadPaperAtTheCall;
        size_t calls;
        bool carry;
        uint16_t ax;
        const char* printed;
    } cases[] = {
        // Every byte refused is passed over as if printed, each one asked about anew.
        {"ignore", {ignore}, false, 3, false, 6, "abc"},
        {"retry once paper is in", {retry}, true, 1, false, 6, "abcdef"},
        {"retry in vain, then fail", {retry, retry, fail}, false, 3, true, 83, "abc"},
        {"ignore one, then fail", {ignore, fail}, false, 2, true, 83, "abc"},
        {"fail", {fail}, false, 1, true, 83, "abc"},
        {"an answer DOS does not know fails", {7}, false, 1, true, 83, "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestMachine tm(withPrinter(paperRunsOutAfter(3)));
        ProgramHandler handler(tm.machine(), c.answers);
        if (c.loadPaperAtTheCall)
            handler.meanwhile = [&tm] { tm->printer().setState(PrinterState::Ready); };
        const Registers r = write(tm.machine(), openLpt1(tm.machine()), "abcdef");
        EXPECT_EQ(handler.calls().size(), c.calls);
        EXPECT_EQ(r.carry(), c.carry);
        EXPECT_EQ(r.ax, c.ax);
        EXPECT_EQ(machine::printerOutput(tm.machine()), c.printed);
    }
}

TEST(PrinterCriticalError, AbortEndsTheProgramWithTheFaultInItsExitCode) {
    TestMachine tm(withPrinter(paperRunsOutAfter(3)));
    ProgramHandler handler(tm.machine(), {abort_});
    bool returned = false;
    const int code = tm.run([&] {
        write(tm.machine(), openLpt1(tm.machine()), "abcdef");
        returned = true;
    });
    EXPECT_FALSE(returned);
    EXPECT_EQ(code, 159);
    EXPECT_EQ(code, machine::abortExitCode(machine::driverOutOfPaper));
    EXPECT_EQ(machine::printerOutput(tm.machine()), "abc");
    EXPECT_FALSE(tm->printer().printoutOpen());
}

std::string screenText(TestMachine& tm) {
    std::string text;
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column)
            text += static_cast<char>(tm.charAt(column, row));
        text += '\n';
    }
    return text;
}

std::string rowText(TestMachine& tm, int row) {
    std::string text;
    for (int column = 1; column <= 80; ++column)
        text += static_cast<char>(tm.charAt(column, row));
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Without a handler of the program's, DOS asks on the screen and reads the answer from the
// keyboard; keys that are no answer are passed over. The prompt starts on a line of its own,
// below a row of text the cursor stood in, and leaves that text as it was.
TEST(PrinterCriticalError, DosAsksTheUserWhenTheProgramHasNoHandler) {
    for (const char* before : {"", "C:\\>COPY CREWMRPH.DOC LPT1"}) {
        for (const Fault& f : faults()) {
            SCOPED_TRACE(std::string(f.what) + " after '" + before + "'");
            TestMachine tm(withPrinter(f.printer));
            for (const char* c = before; *c != 0; ++c)
                testing_support::callInterrupt(tm.machine(), 0x10,
                                               static_cast<uint16_t>(0x0E00 | uint8_t(*c)));
            tm.script().key(10, 'x').key(10, '\r').key(10, 'F');
            const Registers r = write(tm.machine(), openLpt1(tm.machine()), "abcdef");
            EXPECT_TRUE(r.carry());
            EXPECT_EQ(r.ax, machine::failOnCriticalError);
            EXPECT_EQ(machine::printerOutput(tm.machine()), f.printedBefore);
            EXPECT_EQ(rowText(tm, 1), before);
            EXPECT_EQ(rowText(tm, 2), f.message) << screenText(tm);
            EXPECT_EQ(rowText(tm, 3), "Abort, Retry, Ignore, Fail?F") << screenText(tm);
            const Registers cursor = testing_support::callInterrupt(tm.machine(), 0x10, 0x0300);
            EXPECT_EQ(cursor.dx, 0x0300) << "the next line, row 4, column 1";
        }
    }
}

// The prompt names a disk by its drive letter (AL, 0 for A) and a character device by the name
// in its header at BP:SI; bit 0 of AH tells a write from a read.
TEST(PrinterCriticalError, DosPromptNamesTheDriveOrTheDevice) {
    const machine::DeviceHeaderAddress lpt1 = machine::headerOf(machine::PrinterDevice::Lpt1);
    const struct {
        uint8_t ah, al;
        uint16_t di;
        const char* message;
    } cases[] = {
        {0x00, 2, 2, "Not ready error reading drive C"},
        {0x01, 0, 0x0A, "Write fault error writing drive A"},
        {0x80, 0, 0x0C, "General failure error reading device LPT1"},
        {0x81, 0, 9, "Printer out of paper error writing device LPT1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        TestMachine tm;
        tm.script().key(10, 'i');
        Registers r;
        r.setAh(c.ah);
        r.setAl(c.al);
        r.di = c.di;
        r.bp = lpt1.segment;
        r.si = lpt1.offset;
        tm->interrupt(0x24, r);
        EXPECT_EQ(r.al(), 0) << "ignore";
        EXPECT_EQ(rowText(tm, 2), c.message) << screenText(tm);
    }
}

TEST(PrinterCriticalError, DosPromptTakesTheAnswerInEitherCase) {
    constexpr uint64_t never = ~0ull;
    const struct {
        const char* keys;  // one every 10 ms
        uint64_t paperLoadedAtUs;
        int exitCode;
        const char* printed;
    } cases[] = {
        {"iii", never, 0, "abc"},     // three bytes passed over
        {"R", 5'000, 0, "abcdef"},    // paper loaded while the prompt waits
        {"rrIii", never, 0, "abc"},   // retried in vain, then passed over
        {"a", never, 159, "abc"},     // the program ends
        {"xyzA", never, 159, "abc"},  // after keys that are no answer
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        TestMachine tm(withPrinter(paperRunsOutAfter(3)));
        for (const char* k = c.keys; *k != 0; ++k)
            tm.script().key(10, static_cast<uint8_t>(*k));
        tm->addSyncHook([&tm, at = c.paperLoadedAtUs] {
            if (tm->clock().elapsedUs() >= at)
                tm->printer().setState(PrinterState::Ready);
        });
        const int code = tm.run([&] {
            const Registers r = write(tm.machine(), openLpt1(tm.machine()), "abcdef");
            EXPECT_FALSE(r.carry());
            EXPECT_EQ(r.ax, 6);
        });
        EXPECT_EQ(code, c.exitCode);
        EXPECT_EQ(machine::printerOutput(tm.machine()), c.printed);
    }
}

// A program says its printout is done by closing the printer; the standard printer handle,
// never closed, leaves it open.
TEST(PrinterCriticalError, ClosingThePrinterEndsThePrintout) {
    TestMachine tm;
    machine::Machine& m = tm.machine();
    const uint16_t lpt1 = openLpt1(m);
    write(m, lpt1, "one");
    write(m, standardPrinter, " more");
    EXPECT_TRUE(m.printer().printoutOpen());
    EXPECT_FALSE(dos(m, 0x3E00, lpt1, "").carry());
    EXPECT_FALSE(m.printer().printoutOpen());
    write(m, standardPrinter, "two");
    EXPECT_EQ(m.printer().printouts(), (std::vector<std::string>{"one more", "two"}));
}

}  // namespace
