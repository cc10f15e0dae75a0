#include <gtest/gtest.h>

#include "machine/core/machine.h"
#include "tests/support/test_machine.h"

using machine::Registers;
using testing_support::TestMachine;

namespace {

Registers installationCheck(TestMachine& tm) {
    Registers r;
    r.ax = 0x2B01;
    r.cx = 0x4445;
    r.dx = 0x5351;
    tm->interrupt(0x21, r);
    return r;
}

Registers askForBuffer(TestMachine& tm) {
    Registers r;
    r.setAh(0xFE);
    r.es = 0xB800;
    r.di = 0x0000;
    tm->interrupt(0x10, r);
    return r;
}

}  // namespace

TEST(Desqview, WhenPresentItAnswersTheCheckAndGivesItsOwnTextBuffer) {
    auto config = testing_support::virtualConfig();
    config.desqview = true;
    TestMachine tm(config);
    const Registers check = installationCheck(tm);
    EXPECT_NE(check.al(), 0xFF);
    EXPECT_EQ(check.ax, 0x0252);
    const Registers buffer = askForBuffer(tm);
    EXPECT_NE(buffer.es, 0xB800);
    EXPECT_EQ(buffer.di, 0);
    EXPECT_GE(buffer.es, 0x0800);  // in the address space, clear of the vectors and DOS data
    EXPECT_LT(buffer.es, 0xA000);
    // Other DOS and video services still answer as before.
    Registers date;
    date.setAh(0x2A);
    tm->interrupt(0x21, date);
    EXPECT_EQ(date.cx, 2026);
}

TEST(Desqview, WhenAbsentTheCheckFailsAndTheBufferIsTheScreen) {
    TestMachine tm;
    EXPECT_EQ(installationCheck(tm).al(), 0xFF);
    const Registers buffer = askForBuffer(tm);
    EXPECT_EQ(buffer.es, 0xB800);
    EXPECT_EQ(buffer.di, 0);
}
