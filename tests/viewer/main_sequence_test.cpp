#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/core/machine.h"
#include "tests/support/test_machine.h"
#include "tests/viewer/fake_dac.h"
#include "viewer/closing_screen.h"
#include "viewer/crunched_format.h"
#include "viewer/docview.h"

namespace {

using machine::Adapter;
using testing_support::FakeDac;

constexpr uint64_t fadeStepUs = 25'000;
constexpr int fadeSteps = 64;
// Three fades of 64 steps: the start, after the (missing) document, and the closing screen.
constexpr uint64_t allFadesMs = 3 * fadeSteps * fadeStepUs / 1000;

machine::MachineConfig configFor(Adapter adapter) {
    machine::MachineConfig c = testing_support::virtualConfig();
    c.adapter = adapter;
    c.startMode = machine::isMonochrome(adapter) ? 7 : 3;
    return c;
}

// One call of setFadeLevel as the DAC saw it: when it began and the level its writes show.
struct FadeCall {
    uint64_t atUs;
    int level;
    int entries;
};

// Turns the DAC's access log into fade calls. Every saved red is 63, so the red written is the
// level itself.
std::vector<FadeCall> fadeCalls(const FakeDac& dac, const std::vector<uint64_t>& times) {
    std::vector<FadeCall> calls;
    int expectedIndex = 0;
    for (size_t i = 0; i < dac.log.size(); ++i) {
        const auto& a = dac.log[i];
        if (a.port != 0x3C8)
            continue;
        if (a.value == 0)
            calls.push_back({times[i], dac.log[i + 1].value, 0});
        if (calls.empty() || a.value != expectedIndex) {
            ADD_FAILURE() << "entry " << int(a.value) << " written out of order";
            return calls;
        }
        ++calls.back().entries;
        expectedIndex = (a.value + 1) % 64;
    }
    return calls;
}

// A DAC that also notes the virtual time of each access.
class TimedDac {
  public:
    explicit TimedDac(testing_support::TestMachine& tm) : dac(tm.machine()), tm_(tm) {
        for (int i = 0; i < 256; ++i)
            dac.registers[i] = {63, uint8_t(i % 64), uint8_t(63 - i % 64)};
        tm.machine().addSyncHook([this] {
            while (times.size() < dac.log.size())
                times.push_back(tm_->clock().elapsedUs());
        });
    }
    void catchUp() {
        while (times.size() < dac.log.size())
            times.push_back(tm_->clock().elapsedUs());
    }
    FakeDac dac;
    std::vector<uint64_t> times;

  private:
    testing_support::TestMachine& tm_;
};

TEST(MainSequence, FadesOutTwiceAndInOnceIn25MsSteps) {
    testing_support::TestMachine tm;
    TimedDac timed(tm);
    tm.script().keyAt(allFadesMs + 1000, 'x', 0x2D);
    EXPECT_EQ(tm.run([] { viewer::runDocview(); }), 0);
    timed.catchUp();

    const std::vector<FadeCall> calls = fadeCalls(timed.dac, timed.times);
    ASSERT_EQ(calls.size(), 3u * fadeSteps);
    for (int i = 0; i < 3 * fadeSteps; ++i) {
        const int step = i % fadeSteps;
        const int level = i < 2 * fadeSteps ? 63 - step : step;
        EXPECT_EQ(calls[i].level, level) << "call " << i;
        EXPECT_EQ(calls[i].entries, 64) << "call " << i;
        if (i > 0) {
            EXPECT_EQ(calls[i].atUs - calls[i - 1].atUs, fadeStepUs) << "call " << i;
        }
    }
    // The palette was read once, before the first fade, and ends as it was found.
    int reads = 0;
    for (const auto& a : timed.dac.log)
        reads += a.port == 0x3C9 && !a.write;
    EXPECT_EQ(reads, 64 * 3);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(timed.dac.registers[i],
                  (std::array<uint8_t, 3>{63, uint8_t(i % 64), uint8_t(63 - i % 64)}))
            << i;
    }
}

// The whole program on one kind of machine, with one key after the fades.
class ProgramRun : public testing::TestWithParam<Adapter> {
  protected:
    ProgramRun() : tm(configFor(GetParam())) {
        tm->hookInterrupt(0x10, [this](machine::Registers& r) {
            if (r.ax == 0x1003)
                blinkSettings.push_back(r.bl());
            return false;
        });
    }
    int run() {
        return tm.run([] { viewer::runDocview(); });
    }

    testing_support::TestMachine tm;
    std::vector<int> blinkSettings;
};

TEST_P(ProgramRun, DrawsTheClosingScreenAtB800) {
    tm.script().keyAt(allFadesMs + 500, ' ', 0x39);
    ASSERT_EQ(run(), 0);
    // What the stream writes, decoded on its own.
    std::vector<uint8_t> expected(25 * 160, 0xEE);
    viewer::crunch::decodeInto(viewer::closingScreen, viewer::closingScreenSize, expected.data(),
                               static_cast<uint32_t>(expected.size()));
    int compared = 0;
    for (int y = 2; y <= 23; ++y) {
        for (int x = y == 23 ? 61 : 1; x <= 80; ++x) {
            const size_t at = ((y - 1) * 80 + (x - 1)) * 2;
            if (expected[at] == 0xEE)
                continue;
            ASSERT_EQ(tm.charAt(x, y), expected[at]) << x << "," << y;
            ASSERT_EQ(tm.attrAt(x, y), expected[at + 1]) << x << "," << y;
            ++compared;
        }
    }
    EXPECT_GT(compared, 22 * 20);
    EXPECT_EQ(blinkSettings, (std::vector<int>{0, 1}));
}

std::string adapterName(const testing::TestParamInfo<Adapter>& info) {
    switch (info.param) {
        case Adapter::VgaColour:
            return "Vga";
        case Adapter::EgaColour:
            return "Ega";
        case Adapter::Cga:
            return "Cga";
        case Adapter::Hercules:
            return "Hercules";
        default:
            return "Other";
    }
}

INSTANTIATE_TEST_SUITE_P(Adapters, ProgramRun,
                         testing::Values(Adapter::VgaColour, Adapter::EgaColour, Adapter::Cga,
                                         Adapter::Hercules),
                         adapterName);

// The colour machines, where the credit line lands under the closing screen.
class ColourRun : public ProgramRun {};

TEST_P(ColourRun, WritesTheCreditLineAndLeavesTheCursorBelowIt) {
    tm.script().keyAt(allFadesMs + 500, ' ', 0x39);
    ASSERT_EQ(run(), 0);
    const std::string text = "MoRPHaXiS Doc Viewer.  Coding and ANSI by gLiMmErEd sHaDoWs.";
    const std::string colours =  // F white, E yellow, C light red, 7 light grey
        "FECCCCCEF"
        "777777777777777777777777777777777"
        "FECCCCCEF"
        "F"
        "FECCCEF"
        "F";
    ASSERT_EQ(text.size(), 60u);
    ASSERT_EQ(colours.size(), 60u);
    for (int x = 1; x <= 60; ++x) {
        EXPECT_EQ(tm.charAt(x, 23), static_cast<uint8_t>(text[x - 1])) << "column " << x;
        EXPECT_EQ(tm.attrAt(x, 23), std::stoi(std::string(1, colours[x - 1]), nullptr, 16))
            << "column " << x;
    }
    // The cursor: column 1 of row 24, a visible underline in the cell's last lines but one
    // (the screen module counts 8-line cells on CGA and EGA, 16 as the VGA's BIOS reports).
    EXPECT_EQ(tm->peek8(machine::bda::cursorPositions), 0);
    EXPECT_EQ(tm->peek8(machine::bda::cursorPositions + 1), 23);
    const auto& video = tm->video();
    const int cellHeight = GetParam() == Adapter::VgaColour ? 16 : 8;
    EXPECT_FALSE(video.cursorHidden());
    EXPECT_EQ(video.cursorStart, cellHeight - 3);
    EXPECT_EQ(video.cursorEnd, cellHeight - 2);
    EXPECT_TRUE(video.blinking);
}

INSTANTIATE_TEST_SUITE_P(Adapters, ColourRun,
                         testing::Values(Adapter::VgaColour, Adapter::EgaColour, Adapter::Cga),
                         adapterName);

TEST(MainSequence, EndsWithThePaletteFullyFadedIn) {
    testing_support::TestMachine tm;
    const auto before = tm->video().dac;
    ASSERT_NE(before[7], (std::array<uint8_t, 3>{})) << "light grey is not black";
    tm.script().keyAt(allFadesMs + 500, '\r', 0x1C);
    ASSERT_EQ(tm.run([&] { viewer::runDocview(); }), 0);
    EXPECT_EQ(tm->video().dac, before);
}

TEST(MainSequence, WaitsForTheKeyAfterTheFades) {
    testing_support::TestMachine tm;
    tm.script().keyAt(allFadesMs + 3000, 'q', 0x10);
    ASSERT_EQ(tm.run([] { viewer::runDocview(); }), 0);
    EXPECT_GE(tm->clock().elapsedUs(), (allFadesMs + 3000) * 1000);
    EXPECT_TRUE(tm->keyboard().empty());
}

TEST(MainSequence, WithoutAKeyItWaitsForever) {
    testing_support::TestMachine tm;
    EXPECT_THROW(tm.run([] { viewer::runDocview(); }), machine::InputEnded);
}

TEST(MainSequence, ReadsExactlyOneKeyAndAnExtendedKeyCountsAsOne) {
    // Both keys are typed during the first fade; the program takes only the first, and the
    // second stays where typed keys wait until asked for (for the shell, after the program).
    testing_support::TestMachine tm;
    tm.script().keyAt(100, 0, 0x44).keyAt(101, 'a', 0x1E);
    ASSERT_EQ(tm.run([] { viewer::runDocview(); }), 0);
    EXPECT_TRUE(tm->keyboard().empty());
    ASSERT_FALSE(tm.script().empty());
    EXPECT_EQ(tm.script().front().key.ch, 'a');
}

}  // namespace
