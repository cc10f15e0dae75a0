#include <gtest/gtest.h>

#include "machine/core/machine.h"
#include "tests/machine/video_test_support.h"

using machine::Adapter;
using testing_support::configFor;
using testing_support::TestMachine;

namespace {

struct StatusCase {
    const char* name;
    Adapter adapter;
    uint16_t port;
    double frameHz, lineKHz;
    bool hercules;
};

const StatusCase statusCases[] = {
    {"VgaColour", Adapter::VgaColour, 0x3DA, 70, 31.5, false},
    {"Mcga", Adapter::Mcga, 0x3DA, 70, 31.5, false},
    {"EgaColour", Adapter::EgaColour, 0x3DA, 60, 21.8, false},
    {"Cga", Adapter::Cga, 0x3DA, 60, 15.7, false},
    {"VgaMono", Adapter::VgaMono, 0x3BA, 70, 31.5, false},
    {"Mda", Adapter::Mda, 0x3BA, 50, 18.4, false},
    {"Hercules", Adapter::Hercules, 0x3BA, 50, 18.4, true},
};

class CrtStatus : public ::testing::TestWithParam<StatusCase> {};

// A program that busy-waits on the status port sees the beam move although nothing else
// lets virtual time pass: each read takes a microsecond.
TEST_P(CrtStatus, RetraceBitsFollowTheBeamAsTheProgramPolls) {
    const StatusCase& c = GetParam();
    TestMachine tm(configFor(c.adapter));
    machine::Machine& m = tm.machine();
    const uint64_t start = m.clock().elapsedUs();
    int retraceStarts = 0, lineBlanks = 0;
    bool wasVertical = false, wasBlank = false, bit7Seen = false;
    uint64_t firstRetraceUs = 0, retraceUs = 0;
    const int reads = 100'000;  // 0.1 s of polling
    for (int i = 0; i < reads; ++i) {
        const uint8_t s = m.in(c.port);
        const bool vertical = (s & 0x08) != 0, blank = (s & 0x01) != 0;
        if (vertical) {
            ++retraceUs;
            EXPECT_TRUE(blank);  // no display during the vertical retrace
        }
        if (vertical && !wasVertical && ++retraceStarts == 1)
            firstRetraceUs = i;
        if (blank && !wasBlank && !vertical)
            ++lineBlanks;
        if ((s & 0x80) != 0)
            bit7Seen = true;
        wasVertical = vertical;
        wasBlank = blank;
    }
    EXPECT_EQ(m.clock().elapsedUs() - start, static_cast<uint64_t>(reads));
    EXPECT_NEAR(retraceStarts, 0.1 * c.frameHz, 1.5);
    EXPECT_LT(firstRetraceUs, 1'000'000 / c.frameHz);
    EXPECT_NEAR(static_cast<double>(retraceUs) / reads, 1.2e-3 * c.frameHz, 0.03);
    // One horizontal blank per scan line, outside the vertical retrace.
    EXPECT_LE(lineBlanks, 0.1 * c.lineKHz * 1000 * 1.01);
    EXPECT_GE(lineBlanks, 0.1 * c.lineKHz * 1000 * 0.85);
    EXPECT_EQ(bit7Seen, c.hercules);
    // The other adapter's status port is not there.
    EXPECT_EQ(m.in(c.port == 0x3DA ? 0x3BA : 0x3DA), 0xFF);
}

INSTANTIATE_TEST_SUITE_P(Video, CrtStatus, ::testing::ValuesIn(statusCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(CrtStatusPort, FollowsTheModeOnAVga) {
    TestMachine tm(configFor(Adapter::VgaColour));
    machine::Machine& m = tm.machine();
    testing_support::call10(m, 0x0007);
    EXPECT_EQ(m.peek16(machine::bda::crtcPort), 0x3B4);
    EXPECT_EQ(m.in(0x3DA), 0xFF);
    EXPECT_NE(m.in(0x3BA), 0xFF);
    EXPECT_EQ(testing_support::call10(m, 0x1200, 0x0010).bh(), 1);  // monochrome mode now
    // Mode 7 on a colour VGA brings memory at B000h.
    m.poke16(0xB0000 + 160, 0x1234);
    m.delay(1000);
    EXPECT_EQ(m.peek16(0xB0000 + 160), 0x1234);
    testing_support::call10(m, 0x0003);
    m.delay(1000);
    EXPECT_EQ(m.peek16(0xB0000 + 160), 0xFFFF);
}

}  // namespace
