#include <gtest/gtest.h>

#include <array>

#include "machine/core/machine.h"
#include "machine/video/palette.h"
#include "tests/machine/video_test_support.h"

using machine::Adapter;
using machine::Registers;
using machine::Rgb;
using testing_support::call10;
using testing_support::configFor;
using testing_support::TestMachine;

namespace {

std::array<uint8_t, 3> readDacByPorts(machine::Machine& m, uint8_t index) {
    m.out(0x3C7, index);
    const uint8_t r = m.in(0x3C9), g = m.in(0x3C9), b = m.in(0x3C9);
    return {r, g, b};
}

TEST(VgaDac, DefaultColoursReadBackThroughThePorts) {
    TestMachine tm(configFor(Adapter::VgaColour));
    machine::Machine& m = tm.machine();
    using E = std::array<uint8_t, 3>;
    // Entries 0-63 are the rgbRGB colours; the text colours use 0-7, 20 and 56-63.
    EXPECT_EQ(readDacByPorts(m, 0), (E{0, 0, 0}));
    EXPECT_EQ(readDacByPorts(m, 1), (E{0, 0, 42}));
    EXPECT_EQ(readDacByPorts(m, 7), (E{42, 42, 42}));
    EXPECT_EQ(readDacByPorts(m, 20), (E{42, 21, 0}));  // brown
    EXPECT_EQ(readDacByPorts(m, 56), (E{21, 21, 21}));
    EXPECT_EQ(readDacByPorts(m, 63), (E{63, 63, 63}));
    // Above 63 the 256-colour default goes on: 64 is the red of the paler first hue ring.
    EXPECT_EQ(readDacByPorts(m, 64), (E{63, 31, 31}));
    EXPECT_EQ(readDacByPorts(m, 104), (E{0, 0, 28}));  // the darker rings begin in blue
    EXPECT_EQ(readDacByPorts(m, 255), (E{0, 0, 0}));

    // Reading runs on through the entries, red, green, blue each.
    m.out(0x3C7, 62);
    std::array<uint8_t, 6> run{};
    for (auto& v : run)
        v = m.in(0x3C9);
    EXPECT_EQ(run, (std::array<uint8_t, 6>{63, 63, 21, 63, 63, 63}));
    EXPECT_EQ(m.in(0x3C7), 3);  // DAC state: reading
}

TEST(VgaDac, ReadAndWriteIndicesAreSeparateAndAWriteTakesEffectWithItsBlue) {
    TestMachine tm(configFor(Adapter::VgaColour));
    machine::Machine& m = tm.machine();
    m.out(0x3C7, 1);  // reading from entry 1
    EXPECT_EQ(m.in(0x3C9), 0);
    m.out(0x3C8, 5);            // writing entry 5 does not disturb the read index
    EXPECT_EQ(m.in(0x3C7), 0);  // DAC state: writing
    m.out(0x3C9, 10);
    m.out(0x3C9, 0xFF);                                                // only six bits are kept
    EXPECT_EQ(m.video().dac[5], (std::array<uint8_t, 3>{42, 0, 42}));  // not yet
    m.out(0x3C9, 30);
    m.out(0x3C9, 1);  // entry 6 begins
    EXPECT_EQ(m.video().dac[5], (std::array<uint8_t, 3>{10, 63, 30}));
    EXPECT_EQ(m.in(0x3C8), 6);
    EXPECT_EQ(m.in(0x3C9), 0);   // green of entry 1
    EXPECT_EQ(m.in(0x3C9), 42);  // blue of entry 1
    EXPECT_EQ(m.in(0x3C9), 0);   // red of entry 2
    // The BIOS reads what the ports wrote.
    const Registers r = call10(m, 0x1015, 5);
    EXPECT_EQ(r.dh(), 10);
    EXPECT_EQ(r.ch(), 63);
    EXPECT_EQ(r.cl(), 30);
}

TEST(VgaDac, BiosBlockCallsAndThePelMask) {
    TestMachine tm(configFor(Adapter::VgaColour));
    machine::Machine& m = tm.machine();
    const uint8_t block[] = {1, 2, 3, 4, 5, 6};
    for (uint32_t i = 0; i < sizeof block; ++i)
        m.poke8(0x60000 + i, block[i]);
    Registers set;
    set.ax = 0x1012;
    set.bx = 254;
    set.cx = 3;  // the third entry would pass 255: left out
    set.es = 0x6000;
    m.interrupt(0x10, set);
    EXPECT_EQ(readDacByPorts(m, 254), (std::array<uint8_t, 3>{1, 2, 3}));
    EXPECT_EQ(readDacByPorts(m, 255), (std::array<uint8_t, 3>{4, 5, 6}));
    EXPECT_EQ(readDacByPorts(m, 0), (std::array<uint8_t, 3>{0, 0, 0}));
    Registers get;
    get.ax = 0x1017;
    get.bx = 254;
    get.cx = 2;
    get.es = 0x6100;
    m.interrupt(0x10, get);
    for (uint32_t i = 0; i < sizeof block; ++i)
        EXPECT_EQ(m.peek8(0x61000 + i), block[i]);
    m.out(0x3C6, 0x0F);
    EXPECT_EQ(m.in(0x3C6), 0x0F);
    EXPECT_EQ(call10(m, 0x1019).bl(), 0x0F);
}

TEST(VgaDac, AdaptersWithoutADacLeaveThePortsOpen) {
    for (Adapter a : {Adapter::Cga, Adapter::EgaColour, Adapter::Mda}) {
        TestMachine tm(configFor(a));
        tm->out(0x3C7, 0);
        EXPECT_EQ(tm->in(0x3C9), 0xFF);
        EXPECT_EQ(call10(tm.machine(), 0x1015, 7, 0x1111, 0x2222).dx, 0x2222);
    }
    TestMachine mcga(configFor(Adapter::Mcga));
    EXPECT_EQ(readDacByPorts(mcga.machine(), 7), (std::array<uint8_t, 3>{42, 42, 42}));
}

struct ColourCase {
    const char* name;
    Adapter adapter;
    uint8_t startMode;
    std::array<Rgb, 4> colours;  // text colours 0, 1, 6 and 15
};

const ColourCase colourCases[] = {
    {"VgaColour", Adapter::VgaColour, 3, {{{0, 0, 0}, {0, 0, 170}, {170, 85, 0}, {255, 255, 255}}}},
    {"Mcga", Adapter::Mcga, 3, {{{0, 0, 0}, {0, 0, 170}, {170, 85, 0}, {255, 255, 255}}}},
    {"EgaColour", Adapter::EgaColour, 3, {{{0, 0, 0}, {0, 0, 170}, {170, 85, 0}, {255, 255, 255}}}},
    {"Cga", Adapter::Cga, 3, {{{0, 0, 0}, {0, 0, 170}, {170, 85, 0}, {255, 255, 255}}}},
    {"Mda", Adapter::Mda, 7, {{{0, 0, 0}, {170, 170, 170}, {170, 170, 170}, {255, 255, 255}}}},
    {"EgaMono",
     Adapter::EgaMono,
     7,
     {{{0, 0, 0}, {170, 170, 170}, {170, 170, 170}, {255, 255, 255}}}},
    {"VgaMono",
     Adapter::VgaMono,
     7,
     {{{0, 0, 0}, {170, 170, 170}, {170, 170, 170}, {255, 255, 255}}}},
};

class TextColours : public ::testing::TestWithParam<ColourCase> {};

TEST_P(TextColours, DefaultTextColoursAsTheDisplayShowsThem) {
    const ColourCase& c = GetParam();
    TestMachine tm(configFor(c.adapter, c.startMode));
    const uint8_t colours[] = {0, 1, 6, 15};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(machine::textColour(tm.machine(), colours[i]), c.colours[i])
            << "colour " << int(colours[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(Video, TextColours, ::testing::ValuesIn(colourCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(TextColour, FollowsTheDacThePaletteRegistersAndThePelMask) {
    TestMachine tm(configFor(Adapter::VgaColour));
    machine::Machine& m = tm.machine();
    m.out(0x3C8, 1);  // colour 1 shows DAC entry 1
    m.out(0x3C9, 63);
    m.out(0x3C9, 0);
    m.out(0x3C9, 21);
    EXPECT_EQ(machine::textColour(m, 1), (Rgb{255, 0, 85}));
    call10(m, 0x1000, 0x3F01);  // colour 1 now shows entry 63
    EXPECT_EQ(machine::textColour(m, 1), (Rgb{255, 255, 255}));
    m.out(0x3C6, 0x07);  // entry 63 masked to 7
    EXPECT_EQ(machine::textColour(m, 1), (Rgb{170, 170, 170}));
    // A mode set brings the defaults back.
    call10(m, 0x0003);
    EXPECT_EQ(machine::textColour(m, 1), (Rgb{0, 0, 170}));

    TestMachine ega(configFor(Adapter::EgaColour));
    call10(ega.machine(), 0x1000, 0x2401);  // colour 1 as rgbRGB 100100: bright red
    EXPECT_EQ(machine::textColour(ega.machine(), 1), (Rgb{255, 0, 0}));

    // A monochrome VGA sums to grey whatever the BIOS is told.
    TestMachine mono(configFor(Adapter::VgaMono));
    call10(mono.machine(), 0x1010, 0x0008, 0x0000, 0x3F00);  // pure red into entry 8
    EXPECT_EQ(machine::textColour(mono.machine(), 1), (Rgb{76, 76, 76}));
}

TEST(PaletteRegisters, EgaAndVgaKeepThemVgaReadsThemBack) {
    TestMachine tm(configFor(Adapter::VgaColour));
    machine::Machine& m = tm.machine();
    for (uint32_t i = 0; i < 17; ++i)
        m.poke8(0x70000 + i, static_cast<uint8_t>(i + 1));
    Registers all;
    all.ax = 0x1002;
    all.es = 0x7000;
    m.interrupt(0x10, all);
    EXPECT_EQ(m.video().attributePalette[15], 16);
    EXPECT_EQ(m.video().overscan, 17);
    EXPECT_EQ(call10(m, 0x1007, 0x0003).bh(), 4);
    EXPECT_EQ(call10(m, 0x1008).bh(), 17);
    // Through the ports: index, then data; a status read puts the flip-flop back to index.
    m.out(0x3C0, 0x02);
    m.in(0x3DA);
    m.out(0x3C0, 0x05);
    m.out(0x3C0, 0x3F);
    m.out(0x3C0, 0x20);
    EXPECT_EQ(m.video().attributePalette[5], 0x3F);
    EXPECT_EQ(m.video().attributePalette[2], 3);

    TestMachine cga(configFor(Adapter::Cga));
    EXPECT_EQ(call10(cga.machine(), 0x1007, 0x0003).bx, 0x0003);
}

struct BlinkCase {
    const char* name;
    Adapter adapter;
    bool answers;
};

const BlinkCase blinkCases[] = {
    {"VgaColour", Adapter::VgaColour, true},
    {"EgaColour", Adapter::EgaColour, true},
    {"Mcga", Adapter::Mcga, true},
    {"VgaMono", Adapter::VgaMono, true},
    {"Cga", Adapter::Cga, false},
    {"Mda", Adapter::Mda, false},
};

class Blink : public ::testing::TestWithParam<BlinkCase> {};

TEST_P(Blink, BiosSwitchesBetweenBlinkingAndBrightBackgrounds) {
    const BlinkCase& c = GetParam();
    TestMachine tm(configFor(c.adapter));
    machine::Machine& m = tm.machine();
    call10(m, 0x1003, 0x0000);
    EXPECT_EQ(m.video().blinking, !c.answers);
    EXPECT_EQ((m.peek8(machine::bda::modeControl) & 0x20) != 0, !c.answers);
    if (!c.answers)
        return;
    call10(m, 0x1003, 0x0001);
    EXPECT_TRUE(m.video().blinking);
    EXPECT_EQ(m.peek8(machine::bda::modeControl) & 0x20, 0x20);
    call10(m, 0x1003, 0x0000);
    call10(m, m.video().mode);  // a mode set blinks again
    EXPECT_TRUE(m.video().blinking);
    EXPECT_EQ(m.peek8(machine::bda::modeControl) & 0x20, 0x20);
}

INSTANTIATE_TEST_SUITE_P(Video, Blink, ::testing::ValuesIn(blinkCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Blink, CgaProgramsSwitchItThroughTheModeControlPort) {
    TestMachine tm(configFor(Adapter::Cga));
    tm->out(0x3D8, 0x09);
    EXPECT_FALSE(tm->video().blinking);
    tm->out(0x3D8, 0x29);
    EXPECT_TRUE(tm->video().blinking);
}

}  // namespace
