#include "machine/devices/printer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_machine.h"

using machine::PrinterConfig;
using machine::PrinterState;
using machine::Registers;
using testing_support::callInterrupt;
using testing_support::TestMachine;

namespace {

machine::MachineConfig withPrinter(const PrinterConfig& printer) {
    machine::MachineConfig config = testing_support::virtualConfig();
    config.printer = printer;
    return config;
}

PrinterConfig inState(PrinterState state) {
    PrinterConfig p;
    p.state = state;
    return p;
}

// 17h on LPT1: the status after the call, in AH.
uint8_t biosStatus(machine::Machine& m, uint8_t function, uint8_t ch = 0) {
    return callInterrupt(m, 0x17, static_cast<uint16_t>(function << 8 | ch)).ah();
}
uint8_t printByte(machine::Machine& m, uint8_t ch) {
    return biosStatus(m, 0x00, ch);
}
uint8_t readStatus(machine::Machine& m) {
    return biosStatus(m, 0x02);
}

bool looksReady(uint8_t status) {
    return (status & machine::printer_status::notReadyBits) == 0;
}

// Each state as the BIOS reports it, what printing a byte gives, and whether a program that
// tests the status first would print at all.
TEST(PrinterBios, StatusAndPrintingFollowTheState) {
    const struct {
        PrinterState state;
        uint8_t status, afterPrint;
        bool ready;
    } cases[] = {
        {PrinterState::Ready, 0x90, 0x90, true},        // not busy, selected
        {PrinterState::OffLine, 0x08, 0x09, false},     // busy, error; the BIOS times out
        {PrinterState::OutOfPaper, 0x38, 0x39, false},  // paper end, selected, error
        // A busy printer is on line and not at fault; only printing shows it never gets free.
        {PrinterState::Busy, 0x10, 0x11, true},
        {PrinterState::Error, 0x98, 0x98, false},  // not busy: the byte is strobed and refused
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        TestMachine tm(withPrinter(inState(c.state)));
        EXPECT_EQ(readStatus(tm.machine()), c.status);
        EXPECT_EQ(biosStatus(tm.machine(), 0x01), c.status);  // initialise
        EXPECT_EQ(looksReady(c.status), c.ready);
        EXPECT_EQ(printByte(tm.machine(), 'x'), c.afterPrint);
        EXPECT_EQ(looksReady(c.afterPrint), c.state == PrinterState::Ready);
        EXPECT_EQ(machine::printerOutput(tm.machine()), c.state == PrinterState::Ready ? "x" : "");
    }
}

TEST(PrinterBios, OnlyLpt1HasAPrinter) {
    TestMachine tm;
    for (const uint16_t port : {uint16_t{1}, uint16_t{2}, uint16_t{3}, uint16_t{0x100}}) {
        for (const uint8_t function : {uint8_t{0x00}, uint8_t{0x01}, uint8_t{0x02}}) {
            const Registers r = callInterrupt(
                tm.machine(), 0x17, static_cast<uint16_t>(function << 8 | 'x'), 0, 0, port);
            EXPECT_EQ(r.ah(), 0x01) << "port " << port << " function " << int(function);
        }
    }
    EXPECT_EQ(machine::printerOutput(tm.machine()), "");
    EXPECT_EQ(tm->peek16(0x408), 0x378) << "the data area names LPT1's port";
    EXPECT_EQ(tm->peek16(0x40A), 0) << "and no other";
}

// The fault strikes after exactly the configured bytes, stays, and goes once a hand clears it.
TEST(PrinterBios, FaultsStrikeMidPrintAndStayUntilCleared) {
    const struct {
        const char* what;
        PrinterConfig printer;
        uint8_t refused, status;
        PrinterState state;
    } cases[] = {
        {"out of paper",
         [] {
             PrinterConfig p;
             p.paperRunsOutAfter = 3;
             return p;
         }(),
         0x39, 0x38, PrinterState::OutOfPaper},
        {"error",
         [] {
             PrinterConfig p;
             p.errorAfter = 3;
             return p;
         }(),
         0x98, 0x98, PrinterState::Error},
        {"error before paper",
         [] {
             PrinterConfig p;
             p.errorAfter = 3;
             p.paperRunsOutAfter = 5;
             return p;
         }(),
         0x98, 0x98, PrinterState::Error},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestMachine tm(withPrinter(c.printer));
        for (char ch : std::string("abc"))
            EXPECT_EQ(printByte(tm.machine(), static_cast<uint8_t>(ch)), 0x90);
        EXPECT_EQ(readStatus(tm.machine()), c.status);
        EXPECT_EQ(printByte(tm.machine(), 'd'), c.refused);
        EXPECT_EQ(printByte(tm.machine(), 'd'), c.refused);
        EXPECT_EQ(tm->printer().state(), c.state);
        tm->printer().setState(PrinterState::Ready);
        EXPECT_EQ(printByte(tm.machine(), 'd'), 0x90);
        EXPECT_EQ(machine::printerOutput(tm.machine()), "abcd");
    }
}

TEST(PrinterBios, AFaultAfterNoBytesIsThereFromTheStart) {
    PrinterConfig p;
    p.paperRunsOutAfter = 0;
    TestMachine tm(withPrinter(p));
    EXPECT_EQ(readStatus(tm.machine()), 0x38);
}

// A run goes as far as the fault and no further.
TEST(Printer, ARunStopsAtTheFault) {
    PrinterConfig p;
    p.paperRunsOutAfter = 4;
    TestMachine tm(withPrinter(p));
    const std::string text = "abcdefgh";
    const auto printed = tm->printer().print(reinterpret_cast<const uint8_t*>(text.data()), 6);
    EXPECT_EQ(printed.taken, 4u);
    EXPECT_EQ(printed.status, 0x39);
    EXPECT_EQ(machine::printerOutput(tm.machine()), "abcd");
}

class Printouts : public ::testing::Test {
  protected:
    void printText(const std::string& text) {
        for (char ch : text)
            printByte(tm_.machine(), static_cast<uint8_t>(ch));
    }
    const std::vector<std::string>& printouts() { return tm_->printer().printouts(); }

    TestMachine tm_;
};

TEST_F(Printouts, BeginAtTheirFirstByteAndEndWhenThePrinterIdles) {
    EXPECT_TRUE(printouts().empty());
    EXPECT_EQ(readStatus(tm_.machine()), 0x90);
    EXPECT_FALSE(tm_->printer().printoutOpen()) << "a status query starts nothing";
    printText("ab");
    EXPECT_TRUE(tm_->printer().printoutOpen());
    tm_->delay(machine::Printer::idleEndUs - 1000);
    printText("c");
    tm_->delay(machine::Printer::idleEndUs - 1000);
    EXPECT_TRUE(tm_->printer().printoutOpen()) << "idle time counts from the last byte";
    tm_->delay(1000);
    EXPECT_FALSE(tm_->printer().printoutOpen());
    printText("d");
    EXPECT_EQ(printouts(), (std::vector<std::string>{"abc", "d"}));
}

// A printer that refused a byte keeps its printout open while it waits for a hand, however
// long; once the byte is taken again, into the same printout, it idles out as any other.
TEST_F(Printouts, APrinterWaitingForAHandKeepsItsPrintoutOpen) {
    const struct {
        const char* what;
        bool handClearsIt;
        bool openAfterIdling;
        std::vector<std::string> printouts;
    } cases[] = {
        {"still waiting", false, true, {"a"}},
        {"refused once, then taken", true, false, {"ab"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestMachine tm;
        const auto print = [&tm](char ch) { printByte(tm.machine(), static_cast<uint8_t>(ch)); };
        print('a');
        tm->printer().setState(PrinterState::OutOfPaper);
        print('b');
        tm->delay(3 * machine::Printer::idleEndUs);
        EXPECT_TRUE(tm->printer().printoutOpen());
        if (c.handClearsIt) {
            tm->printer().setState(PrinterState::Ready);
            print('b');
        }
        tm->delay(machine::Printer::idleEndUs);
        EXPECT_EQ(tm->printer().printoutOpen(), c.openAfterIdling);
        EXPECT_EQ(tm->printer().printouts(), c.printouts);
    }
}

TEST_F(Printouts, EndWithTheProgramAndWhileItWaitsForAKey) {
    EXPECT_EQ(tm_.run([&] { printText("first"); }), 0);
    EXPECT_FALSE(tm_->printer().printoutOpen());

    // A program that waits for a key a long while: its printout goes out in the meantime.
    tm_.script().keyAt(3 * machine::Printer::idleEndUs / 1000, 'k');
    bool openAfterKey = true;
    tm_.run([&] {
        printText("second");
        callInterrupt(tm_.machine(), 0x16, 0x0000);
        openAfterKey = tm_->printer().printoutOpen();
    });
    EXPECT_FALSE(openAfterKey);
    EXPECT_EQ(printouts(), (std::vector<std::string>{"first", "second"}));
}

}  // namespace
