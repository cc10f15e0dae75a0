#include "runtime/runtime_handlers.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "runtime/console.h"
#include "runtime/program.h"
#include "runtime/run_error.h"
#include "runtime/system.h"
#include "runtime/text_file.h"
#include "tests/runtime/screen_text.h"
#include "tests/support/temp_directory.h"
#include "tests/support/test_machine.h"

namespace {

using testing_support::TestMachine;

constexpr std::array<uint8_t, 4> handledVectors = {0x00, 0x1B, 0x23, 0x24};

std::array<uint32_t, 4> vectors(TestMachine& tm) {
    std::array<uint32_t, 4> v{};
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = tm->peek32(handledVectors[i] * 4u);
    return v;
}

// DOS as it answers a write to a device whose driver reports `code`: the critical error, and
// with the answer "fail" the call fails with error 83.
void faultingWrites(TestMachine& tm, uint8_t code) {
    machine::Machine& m = tm.machine();
    m.hookInterrupt(0x21, [&m, code](machine::Registers& r) {
        if (r.ah() != 0x40 || r.bx <= 4)
            return false;
        machine::Registers critical;
        critical.setAh(0x80);
        critical.di = code;
        m.interrupt(0x24, critical);
        EXPECT_EQ(critical.al(), 3) << "the run-time's handler fails the call at once";
        r.ax = rt::failedOnCriticalError;
        r.setCarry(true);
        return true;
    });
}

TEST(RuntimeHandlers, WhileTheProgramRunsTheVectorsPointAtTheRunTimesOwn) {
    TestMachine tm;
    const auto before = vectors(tm);
    std::array<uint32_t, 4> during{};
    tm.run([&] {
        rt::runtimeStart();
        rt::runtimeStart();  // twice: the earlier vectors are still the machine's
        during = vectors(tm);
        rt::halt(0);
    });
    for (size_t i = 0; i < during.size(); ++i) {
        EXPECT_NE(during[i], before[i]) << int(handledVectors[i]);
        EXPECT_EQ(during[i] >> 16, 0x1000u);
    }
    EXPECT_EQ(vectors(tm), before);
}

TEST(RuntimeHandlers, EveryWayOutPutsTheEarlierVectorsBack) {
    struct Case {
        const char* what;
        std::function<void(TestMachine&)> end;
        int exitCode;
        const char* report;  // the start of the console's first row
    };
    const Case cases[] = {
        {"halt", [](TestMachine&) { rt::halt(3); }, 3, ""},
        {"a run-time error", [](TestMachine&) { rt::runError(203); }, 203, "Runtime error 203 at "},
        {"a divide error",
         [](TestMachine& tm) { testing_support::callInterrupt(tm.machine(), 0x00, 0); }, 200,
         "Runtime error 200 at "},
        {"Ctrl+C", [](TestMachine& tm) { testing_support::callInterrupt(tm.machine(), 0x23, 0); },
         255, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestMachine tm;
        const auto before = vectors(tm);
        const int code = tm.run([&] {
            rt::runtimeStart();
            c.end(tm);
            ADD_FAILURE() << "the program went on";
        });
        EXPECT_EQ(code, c.exitCode);
        EXPECT_EQ(testing_support::rowText(tm, 1).substr(0, std::string(c.report).size()),
                  c.report);
        EXPECT_EQ(vectors(tm), before);
    }
}

TEST(RuntimeHandlers, CtrlBreakIsNotedAndTheProgramGoesOn) {
    TestMachine tm;
    const int code = tm.run([&] {
        rt::runtimeStart();
        EXPECT_FALSE(rt::takeBreak());
        testing_support::callInterrupt(tm.machine(), 0x1B, 0);
        EXPECT_TRUE(rt::takeBreak());
        EXPECT_FALSE(rt::takeBreak());
    });
    EXPECT_EQ(code, 0);
}

TEST(RuntimeHandlers, ADeviceFaultEndsTheProgramWithError150PlusItsCode) {
    struct Case {
        uint8_t driverCode;
        int exitCode;
    };
    const Case cases[] = {{0x09, 159}, {0x0A, 160}, {0x02, 152}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exitCode);
        testing_support::TempDirectory dir;
        auto config = testing_support::virtualConfig();
        config.currentDirectory = dir.path();
        TestMachine tm(config);
        faultingWrites(tm, c.driverCode);
        const auto before = vectors(tm);
        const int code = tm.run([&] {
            rt::runtimeStart();
            rt::TextFile out;
            out.assign("OUT.TXT");
            out.rewrite();
            out.writeLn("a line");
            out.flush();
            ADD_FAILURE() << "the program went on";
        });
        EXPECT_EQ(code, c.exitCode);
        EXPECT_EQ(testing_support::rowText(tm, 1).substr(0, 21),
                  "Runtime error " + std::to_string(c.exitCode) + " at ");
        EXPECT_EQ(vectors(tm), before);
    }
}

}  // namespace
