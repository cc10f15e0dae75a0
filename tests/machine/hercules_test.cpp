#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/core/machine.h"
#include "tests/machine/video_test_support.h"

using machine::Adapter;
using testing_support::configFor;
using testing_support::TestMachine;

namespace {

constexpr uint16_t status = 0x3BA;

struct ProbeCase {
    const char* name;
    Adapter adapter;
    bool virtualClock;
    bool findsSync;
};

const ProbeCase probeCases[] = {
    {"Hercules", Adapter::Hercules, true, true},
    {"Mda", Adapter::Mda, true, false},
    {"EgaMono", Adapter::EgaMono, true, false},
    {"VgaMono", Adapter::VgaMono, true, false},
    {"HerculesRealTime", Adapter::Hercules, false, true},
    {"MdaRealTime", Adapter::Mda, false, false},
};

class SyncProbe : public ::testing::TestWithParam<ProbeCase> {};

uint32_t biosTicks(machine::Machine& m) {
    const machine::Registers r = testing_support::callInterrupt(m, 0x1A, 0x0000);
    return static_cast<uint32_t>(r.cx) << 16 | r.dx;
}

// How a program tells a Hercules card from a monochrome adapter: it reads the status until
// bit 7 is set, or until the timer has ticked. Time passes as it polls, so the loop ends on
// either card.
TEST_P(SyncProbe, APollForBit7EndsWithinATimerTick) {
    const ProbeCase& c = GetParam();
    machine::MachineConfig config = configFor(c.adapter, 7);
    config.virtualClock = c.virtualClock;
    TestMachine tm(config);
    machine::Machine& m = tm.machine();
    const uint32_t start = biosTicks(m);
    bool found = false;
    long reads = 0;
    for (; reads < 10'000'000; ++reads) {
        if ((m.in(status)&0x80) != 0) {
            found = true;
            break;
        }
        if (biosTicks(m) != start)
            break;
    }
    EXPECT_EQ(found, c.findsSync);
    EXPECT_LT(reads, 10'000'000);
    if (!found) {
        EXPECT_NE(biosTicks(m), start);
    }
}

INSTANTIATE_TEST_SUITE_P(Video, SyncProbe, ::testing::ValuesIn(probeCases),
                         [](const auto& p) { return std::string(p.param.name); });

// The sync is low during the vertical retrace, about a millisecond in each 20 ms frame, and
// high for the rest: a wait for the retrace (bit 7 high, then low) lands at its start.
TEST(HerculesSync, LowDuringTheVerticalRetraceOfEachFrame) {
    TestMachine tm(configFor(Adapter::Hercules, 7));
    machine::Machine& m = tm.machine();
    std::vector<uint64_t> retraceStarts;
    for (int frame = 0; frame < 3; ++frame) {
        while ((m.in(status)&0x80) == 0) {
        }
        uint8_t s = 0;
        while (((s = m.in(status)) & 0x80) != 0) {
        }
        EXPECT_NE(s & 0x08, 0);  // the vertical retrace
        retraceStarts.push_back(m.clock().elapsedUs());
        int low = 0;
        while (((s = m.in(status)) & 0x80) == 0) {
            EXPECT_NE(s & 0x08, 0);
            ++low;
        }
        EXPECT_NEAR(low, 1100, 10);
    }
    EXPECT_NEAR(static_cast<double>(retraceStarts[2] - retraceStarts[1]), 20'000, 2);
    EXPECT_NEAR(static_cast<double>(retraceStarts[1] - retraceStarts[0]), 20'000, 2);
}

}  // namespace
