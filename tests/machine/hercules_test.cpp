#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/core/machine.h"
#include "machine/video/graphics_page.h"
#include "machine/video/palette.h"
#include "machine/video/text_page.h"
#include "tests/machine/video_test_support.h"

using machine::Adapter;
using machine::GraphicsPicture;
using machine::Rgb;
using testing_support::call10;
using testing_support::configFor;
using testing_support::TestMachine;

namespace {

constexpr uint16_t crtcIndex = 0x3B4, crtcData = 0x3B5, modeControl = 0x3B8, status = 0x3BA,
                   configSwitch = 0x3BF;

// The 6845's values for the card's 720x348 graphics and for 80x25 text.
constexpr uint8_t graphicsCrtc[12] = {0x35, 0x2D, 0x2E, 0x07, 0x5B, 0x02,
                                      0x57, 0x57, 0x02, 0x03, 0x00, 0x00};
constexpr uint8_t textCrtc[12] = {0x61, 0x50, 0x52, 0x0F, 0x19, 0x06,
                                  0x19, 0x19, 0x02, 0x0D, 0x0B, 0x0C};

void programCrtc(machine::Machine& m, const uint8_t (&values)[12]) {
    for (uint8_t i = 0; i < 12; ++i) {
        m.out(crtcIndex, i);
        m.out(crtcData, values[i]);
    }
}

// Line y of a page at (y div 4) * 90 + (y mod 4) * 2000h.
uint32_t pixelByte(uint32_t page, int x, int y) {
    return page + static_cast<uint32_t>((y / 4) * 90 + (y % 4) * 0x2000 + x / 8);
}

void setPixel(machine::Machine& m, uint32_t page, int x, int y) {
    const uint32_t a = pixelByte(page, x, y);
    m.poke8(a, static_cast<uint8_t>(m.peek8(a) | (0x80 >> (x % 8))));
}

Rgb pixel(const GraphicsPicture& p, int x, int y) {
    return p.pixels[static_cast<size_t>(y) * p.width + x];
}

bool showsGraphics(const machine::Machine& m, GraphicsPicture& p) {
    return machine::readGraphicsPicture(m, p);
}

class HerculesGraphics : public ::testing::TestWithParam<Adapter> {};

// A program switches the card to graphics through its ports, as it has no BIOS mode; the
// monochrome adapter has the same mode control port and no graphics behind it.
TEST_P(HerculesGraphics, PortsSwitchToGraphicsPagesAndBackToText) {
    const bool hercules = GetParam() == Adapter::Hercules;
    TestMachine tm(configFor(GetParam(), 7));
    machine::Machine& m = tm.machine();
    GraphicsPicture p;

    m.out(configSwitch, 0x01);  // graphics allowed, page 2 not
    m.out(modeControl, 0x02);   // graphics, video off
    programCrtc(m, graphicsCrtc);
    for (uint32_t a = 0xB0000; a < 0xB8000; ++a)
        m.poke8(a, 0);
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {719, 1}, {8, 347}, {5, 4}})
        setPixel(m, 0xB0000, x, y);
    ASSERT_EQ(showsGraphics(m, p), hercules);
    if (!hercules) {
        m.out(modeControl, 0x0A);
        EXPECT_FALSE(showsGraphics(m, p));
        EXPECT_FALSE(m.video().graphics);
        return;
    }
    EXPECT_EQ(p.width, 720);
    EXPECT_EQ(p.height, 348);
    for (const Rgb& px : p.pixels)
        ASSERT_EQ(px, machine::textColour(m, 0));  // the video is off

    m.out(modeControl, 0x0A);  // graphics, video on
    ASSERT_TRUE(showsGraphics(m, p));
    const Rgb on = machine::textColour(m, 7), off = machine::textColour(m, 0);
    EXPECT_EQ(on, (Rgb{170, 170, 170}));
    EXPECT_EQ(pixel(p, 0, 0), on);
    EXPECT_EQ(pixel(p, 1, 0), off);
    EXPECT_EQ(pixel(p, 719, 1), on);
    EXPECT_EQ(pixel(p, 718, 1), off);
    EXPECT_EQ(pixel(p, 8, 347), on);
    EXPECT_EQ(pixel(p, 5, 4), on);
    EXPECT_EQ(pixel(p, 5, 5), off);
    size_t lit = 0;
    for (const Rgb& px : p.pixels)
        lit += px == on ? 1 : 0;
    EXPECT_EQ(lit, 4u);

    // The second page, at B800h, shows only while the switch allows it.
    for (uint32_t a = 0xB8000; a < 0xC0000; ++a)
        m.poke8(a, 0);
    setPixel(m, 0xB8000, 1, 0);
    m.out(modeControl, 0x8A);
    ASSERT_TRUE(showsGraphics(m, p));
    EXPECT_EQ(pixel(p, 0, 0), on);
    EXPECT_EQ(pixel(p, 1, 0), off);
    m.out(configSwitch, 0x03);
    ASSERT_TRUE(showsGraphics(m, p));
    EXPECT_EQ(pixel(p, 0, 0), off);
    EXPECT_EQ(pixel(p, 1, 0), on);

    // Graphics not allowed: the display stays in text.
    m.out(configSwitch, 0x00);
    EXPECT_FALSE(showsGraphics(m, p));

    // Back to text as a program leaves: text values in the 6845, the mode control 28h.
    m.out(configSwitch, 0x01);
    m.out(modeControl, 0x0A);
    ASSERT_TRUE(showsGraphics(m, p));
    m.out(configSwitch, 0x00);
    m.out(modeControl, 0x20);
    programCrtc(m, textCrtc);
    for (uint32_t a = 0xB0000; a < 0xB0000 + 4000; a += 2)
        m.poke16(a, 0x0741);
    m.out(modeControl, 0x28);
    EXPECT_FALSE(showsGraphics(m, p));
    EXPECT_TRUE(p.pixels.empty());
    std::vector<uint8_t> page;
    machine::readVisibleTextPage(m, page);
    ASSERT_EQ(page.size(), 4000u);
    EXPECT_EQ(page[0], 'A');

    // The BIOS's mode set brings text back too, whatever the ports said.
    m.out(configSwitch, 0x01);
    m.out(modeControl, 0x0A);
    ASSERT_TRUE(showsGraphics(m, p));
    call10(m, 0x0007);
    EXPECT_FALSE(showsGraphics(m, p));
    machine::readVisibleTextPage(m, page);
    EXPECT_EQ(page.size(), 4000u);
    EXPECT_EQ(m.peek16(0xB0000), 0x0720);
}

INSTANTIATE_TEST_SUITE_P(Video, HerculesGraphics,
                         ::testing::Values(Adapter::Hercules, Adapter::Mda), [](const auto& p) {
                             return std::string(p.param == Adapter::Hercules ? "Hercules" : "Mda");
                         });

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
