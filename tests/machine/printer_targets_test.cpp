#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "machine/devices/host_printout.h"
#include "machine/devices/printer.h"
#include "tests/support/temp_directory.h"
#include "tests/support/test_machine.h"

using machine::HostPrintout;
using machine::Printer;
using testing_support::TempDirectory;
using testing_support::TestMachine;

namespace {

machine::MachineConfig printingTo(const std::string& target) {
    machine::MachineConfig config = testing_support::virtualConfig();
    config.printer.target = target;
    return config;
}

Printer::Printed print(TestMachine& tm, const std::string& text) {
    return tm->printer().print(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

uint8_t biosStatus(TestMachine& tm) {
    return testing_support::callInterrupt(tm.machine(), 0x17, 0x0200).ah();
}

// A file is appended to, each byte as it is printed: what the program printed is there even
// while its printout goes on.
TEST(PrinterTargets, AFileIsAppendedToAsThePrinterTakesEachByte) {
    TempDirectory dir;
    dir.write("LPT1.PRN", "earlier\r\n");
    TestMachine tm(printingTo(dir.file("LPT1.PRN")));
    EXPECT_EQ(print(tm, "page one\r\n").taken, 10u);
    EXPECT_TRUE(tm->printer().printoutOpen());
    EXPECT_EQ(dir.read("LPT1.PRN"), "earlier\r\npage one\r\n");
    tm->printer().endPrintout();
    print(tm, "\f");
    EXPECT_EQ(dir.read("LPT1.PRN"), "earlier\r\npage one\r\n\f");
    EXPECT_EQ(tm->printer().output(), "") << "nothing is kept in memory";
}

TEST(PrinterTargets, AStatusQueryMakesNoFile) {
    TempDirectory dir;
    TestMachine tm(printingTo(dir.file("LPT1.PRN")));
    EXPECT_EQ(biosStatus(tm), 0x90);
    EXPECT_FALSE(std::filesystem::exists(dir.file("LPT1.PRN")));
}

// A target that cannot be opened is a printer that is not ready: off line to a status query,
// a time-out when printing; once it can be opened the printer prints.
TEST(PrinterTargets, ATargetThatCannotBeOpenedIsNotReady) {
    TempDirectory dir;
    const std::string missing = dir.file("spool") + "/LPT1.PRN";
    const std::string fifo = dir.file("nobody-reads");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& target : {missing, fifo, dir.path()}) {
        SCOPED_TRACE(target);
        TestMachine tm(printingTo(target));
        EXPECT_EQ(biosStatus(tm), 0x08);
        const Printer::Printed p = print(tm, "x");
        EXPECT_EQ(p.taken, 0u);
        EXPECT_EQ(p.status, 0x09);
        EXPECT_EQ(biosStatus(tm), 0x08);
    }
    TestMachine tm(printingTo(missing));
    EXPECT_EQ(print(tm, "x").taken, 0u);
    std::filesystem::create_directory(dir.file("spool"));
    EXPECT_EQ(testing_support::callInterrupt(tm.machine(), 0x17, 0x0100).ah(), 0x90);
    EXPECT_EQ(print(tm, "x").taken, 1u);
    EXPECT_EQ(dir.read("spool/LPT1.PRN"), "x");
}

// A device file is written to as it stands: here a FIFO with a reader, as a printer's device
// would be.
TEST(PrinterTargets, ADeviceFileGetsTheBytes) {
    TempDirectory dir;
    const std::string fifo = dir.file("lp0");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    TestMachine tm(printingTo(fifo));
    EXPECT_EQ(biosStatus(tm), 0x90);
    EXPECT_EQ(print(tm, "to the device").taken, 13u);
    char got[32] = {};
    EXPECT_EQ(read(reader, got, sizeof got), 13);
    EXPECT_STREQ(got, "to the device");
    close(reader);
}

// "|COMMAND" runs the command once a printout, with the printout as its input; it has read
// it all by the time the printout has ended.
TEST(PrinterTargets, ACommandGetsEachPrintoutOnItsInput) {
    TempDirectory dir;
    const std::string out = dir.file("out.txt");
    TestMachine tm(printingTo("|cat >> '" + out + "'; echo END >> '" + out + "'"));
    EXPECT_EQ(biosStatus(tm), 0x90);
    tm.run([&] {
        print(tm, "first ");
        print(tm, "printout\n");
    });
    EXPECT_EQ(dir.read("out.txt"), "first printout\nEND\n");
    print(tm, "second\n");
    tm->delay(Printer::idleEndUs);
    EXPECT_EQ(dir.read("out.txt"), "first printout\nEND\nsecond\nEND\n");
}

// A command that ends before it has read its printout is a write fault, not the end of the
// program (as SIGPIPE would make it). Resetting the printer clears it for a new try. The bytes
// go one at a time, so the pipe never fills: the write itself meets the missing reader.
TEST(PrinterTargets, ACommandThatStopsReadingIsAWriteFault) {
    TestMachine tm(printingTo("|exit 0"));
    Printer::Printed p;
    for (int i = 0; i < 500 && (p = print(tm, "x")).taken == 1; ++i)
        usleep(10'000);
    EXPECT_EQ(p.taken, 0u);
    EXPECT_EQ(p.status, 0x98);
    EXPECT_EQ(biosStatus(tm), 0x98);
    EXPECT_FALSE(tm->printer().printoutOpen());
    EXPECT_EQ(testing_support::callInterrupt(tm.machine(), 0x17, 0x0100).ah(), 0x90);
}

// A target that takes nothing for too long is a printer busy for too long.
TEST(PrinterTargets, ATargetThatTakesNothingTimesOut) {
    TempDirectory dir;
    const std::string fifo = dir.file("stalled");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const auto printout = HostPrintout::open(fifo, 20);
    ASSERT_NE(printout, nullptr);
    const std::vector<uint8_t> bytes(4 << 20, 'x');
    const HostPrintout::Result r = printout->write(bytes.data(), bytes.size());
    EXPECT_EQ(r.outcome, HostPrintout::Outcome::TimedOut);
    EXPECT_GT(r.written, 0u);
    EXPECT_LT(r.written, bytes.size());
    close(reader);
}

}  // namespace
