#include <gtest/gtest.h>

#include <initializer_list>
#include <stdexcept>
#include <utility>
#include <vector>

#include "machine/core/machine.h"
#include "machine/video/graphics_page.h"
#include "machine/video/palette.h"
#include "machine/video/text_page.h"
#include "tests/machine/video_test_support.h"

using machine::Adapter;
using machine::Registers;
using testing_support::call10;
using testing_support::configFor;
using testing_support::TestMachine;

namespace {

// What each adapter's BIOS answers right after power-on, and where its memory is.
struct AdapterCase {
    const char* name;
    Adapter adapter;
    uint8_t mode;           // 0Fh: mode after start-up
    uint16_t crtcPort;      // BDA 0063h
    bool answers1A;         // display combination
    uint8_t displayCode;    // BL of 1A00h
    uint16_t egaInfoBx;     // BX after 12h BL=10h (0010h: no EGA BIOS)
    uint8_t equipmentMode;  // equipment word bits 4-5
    uint16_t charHeight;    // CX of 1130h; FFFFh: no answer
    bool b000, b800;        // memory answers there
    bool optionRom;
};

constexpr uint16_t noAnswer = 0xFFFF;

const AdapterCase adapterCases[] = {
    {"Mda", Adapter::Mda, 7, 0x3B4, false, 0, 0x0010, 3, noAnswer, true, false, false},
    {"Hercules", Adapter::Hercules, 7, 0x3B4, false, 0, 0x0010, 3, noAnswer, true, true, false},
    {"Cga", Adapter::Cga, 3, 0x3D4, false, 0, 0x0010, 2, noAnswer, false, true, false},
    {"EgaColour", Adapter::EgaColour, 3, 0x3D4, false, 0, 0x0003, 2, 14, false, true, true},
    {"EgaMono", Adapter::EgaMono, 7, 0x3B4, false, 0, 0x0103, 3, 14, true, false, true},
    {"Mcga", Adapter::Mcga, 3, 0x3D4, true, 0x0C, 0x0010, 2, 16, false, true, false},
    {"VgaColour", Adapter::VgaColour, 3, 0x3D4, true, 0x08, 0x0003, 2, 16, false, true, true},
    {"VgaMono", Adapter::VgaMono, 7, 0x3B4, true, 0x07, 0x0103, 3, 16, true, false, true},
    // No card: the system BIOS's data for an 80-column display, switches at "EGA or later".
    {"None", Adapter::None, 3, 0x3D4, false, 0, 0x0010, 0, noAnswer, false, false, false},
};

class PerAdapter : public ::testing::TestWithParam<AdapterCase> {};

TEST_P(PerAdapter, BiosAnswersAsTheAdapterWould) {
    const AdapterCase& c = GetParam();
    TestMachine tm(configFor(c.adapter));
    machine::Machine& m = tm.machine();

    const Registers mode = call10(m, 0x0F00);
    EXPECT_EQ(mode.al(), c.mode);
    EXPECT_EQ(mode.ah(), 80);
    EXPECT_EQ(mode.bh(), 0);
    EXPECT_EQ(m.video().mode, c.mode);
    EXPECT_EQ(m.peek16(machine::bda::crtcPort), c.crtcPort);

    const Registers dcc = call10(m, 0x1A00, 0xFFFF);
    if (c.answers1A) {
        EXPECT_EQ(dcc.al(), 0x1A);
        EXPECT_EQ(dcc.bl(), c.displayCode);
    } else {
        EXPECT_EQ(dcc.ax, 0x1A00);
        EXPECT_EQ(dcc.bx, 0xFFFF);
    }

    Registers state;  // the state information comes with the display combination
    state.ax = 0x1B00;
    state.es = 0x5000;
    m.interrupt(0x10, state);
    EXPECT_EQ(state.al() == 0x1B, c.answers1A);

    const Registers ega = call10(m, 0x1200, 0x0010);
    EXPECT_EQ(ega.bx, c.egaInfoBx);

    Registers equipment;
    m.interrupt(0x11, equipment);
    EXPECT_EQ((equipment.ax >> 4) & 3, c.equipmentMode);
    EXPECT_EQ(equipment.ax >> 14, 1);      // one parallel port
    EXPECT_EQ(equipment.ax & 0xC1, 0x01);  // one floppy drive
    EXPECT_EQ(m.peek16(machine::bda::equipment), equipment.ax);

    const Registers chars = call10(m, 0x1130, 0x0000, 0xFFFF, 0xFFFF);
    EXPECT_EQ(chars.cx, c.charHeight);
    EXPECT_EQ(chars.dl(), c.charHeight == noAnswer ? 0xFF : 24);

    EXPECT_EQ(m.peek16(0xC0000) == 0xAA55, c.optionRom);
}

TEST_P(PerAdapter, MemoryIsPresentOnlyWhereTheAdapterHasIt) {
    const AdapterCase& c = GetParam();
    TestMachine tm(configFor(c.adapter));
    machine::Machine& m = tm.machine();
    const uint32_t probes[] = {0xB0000, 0xB0FFE, 0xB8000, 0xBBFFE};
    for (uint32_t a : probes)
        m.poke16(a, 0x1234);
    EXPECT_EQ(m.peek16(0xB0000), c.b000 ? 0x1234 : 0xFFFF);
    EXPECT_EQ(m.peek16(0xB0FFE), c.b000 ? 0x1234 : 0xFFFF);
    EXPECT_EQ(m.peek16(0xB8000), c.b800 ? 0x1234 : 0xFFFF);
    EXPECT_EQ(m.peek16(0xBBFFE), c.b800 ? 0x1234 : 0xFFFF);
    // The text page the adapter shows was cleared to spaces in light grey.
    const uint32_t page = m.video().textSegment() * 16u;
    EXPECT_EQ(m.peek16(page + 2), c.b000 || c.b800 ? 0x0720 : 0xFFFF);
}

// How a program looks for video memory: sixteen words of 55AAh and AA55h by turns, each read
// back at once. Where memory is, the patterns stay; where none is, each reads FFFFh at once.
TEST_P(PerAdapter, AWordProbeFindsMemoryOnlyWhereThereIs) {
    const AdapterCase& c = GetParam();
    TestMachine tm(configFor(c.adapter));
    machine::Machine& m = tm.machine();
    auto pattern = [](uint16_t i) { return static_cast<uint16_t>(i % 2 == 0 ? 0x55AA : 0xAA55); };
    for (const auto& [segment, present] : {std::pair{0xB000, c.b000}, std::pair{0xB800, c.b800}}) {
        bool found = true;
        for (uint16_t i = 0; i < 16; ++i) {
            const uint32_t a = segment * 16u + i * 2u;
            m.poke16(a, pattern(i));
            found = found && m.peek16(a) == pattern(i);
        }
        EXPECT_EQ(found, present) << std::hex << segment;
        for (uint16_t i = 0; i < 16; ++i)
            EXPECT_EQ(m.peek16(segment * 16u + i * 2u), present ? pattern(i) : 0xFFFF);
    }
}

// A pointer is handed out only into memory of plain bytes: stores through one into absent
// memory or the planes' window would go unseen, so asking is refused.
TEST_P(PerAdapter, APointerIsRefusedWhereMemoryIsNotPlainBytes) {
    const AdapterCase& c = GetParam();
    TestMachine tm(configFor(c.adapter));
    machine::Machine& m = tm.machine();
    for (const auto& [segment, present] : {std::pair{0xB000, c.b000}, std::pair{0xB800, c.b800}}) {
        if (present) {
            *m.at(static_cast<uint16_t>(segment), 2) = 0x41;
            EXPECT_EQ(m.peek8(segment * 16u + 2), 0x41);
        } else {
            EXPECT_THROW(m.at(static_cast<uint16_t>(segment), 2), std::logic_error);
        }
    }
    EXPECT_NE(m.at(0x0040, 0), nullptr);  // RAM
    if (c.adapter == Adapter::VgaColour) {
        Registers r;
        r.ax = 0x0012;
        m.interrupt(0x10, r);
        EXPECT_THROW(m.at(0xA000, 0), std::logic_error);
        EXPECT_NE(m.at(0xB800, 0), nullptr);
        r.ax = 0x0013;
        m.interrupt(0x10, r);
        EXPECT_NE(m.at(0xA000, 0), nullptr);  // 256 colours: a byte a pixel
    }
}

INSTANTIATE_TEST_SUITE_P(Video, PerAdapter, ::testing::ValuesIn(adapterCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(VideoMemory, StrayWritesBeyondTheAdaptersMemoryReadBackAsOpenBus) {
    TestMachine cga(configFor(Adapter::Cga));
    cga->poke16(0xB0000, 0x55AA);
    cga->poke8(0xBC000, 0x12);  // the CGA has 16 KB
    cga->poke8(0xC0000, 0x34);
    EXPECT_EQ(cga->peek16(0xB0000), 0xFFFF);
    EXPECT_EQ(cga->peek8(0xBC000), 0xFF);
    EXPECT_EQ(cga->peek8(0xC0000), 0xFF);  // and no option ROM
    TestMachine mda(configFor(Adapter::Mda));
    mda->poke8(0xB1000, 0x12);  // just past the 4 KB of the monochrome adapter
    mda->poke8(0xA8123, 0x34);
    mda->poke8(0xB0FFF, 0x56);
    EXPECT_EQ(mda->peek8(0xB1000), 0xFF);
    EXPECT_EQ(mda->peek8(0xA8123), 0xFF);
    EXPECT_EQ(mda->peek8(0xB0FFF), 0x56);
    // An adapter's option ROM keeps its signature against stores.
    TestMachine vga(configFor(Adapter::VgaColour));
    vga->poke16(0xC0000, 0x1234);
    EXPECT_EQ(vga->peek16(0xC0000), 0xAA55);
}

struct StartCase {
    const char* name;
    Adapter adapter;
    uint8_t startMode, rows;
    uint8_t mode, shownRows, charHeight;
    uint16_t pageSize;
};

const StartCase startCases[] = {
    {"VgaMode3", Adapter::VgaColour, 3, 25, 3, 25, 16, 0x1000},
    {"Vga50Rows", Adapter::VgaColour, 3, 50, 3, 50, 8, 0x2000},
    {"Vga43Rows", Adapter::VgaColour, 3, 43, 3, 43, 8, 0x1B00},
    {"Ega43Rows", Adapter::EgaColour, 3, 43, 3, 43, 8, 0x1B00},
    {"EgaCannotShow50", Adapter::EgaColour, 3, 50, 3, 43, 8, 0x1B00},
    {"CgaStays25", Adapter::Cga, 3, 43, 3, 25, 8, 0x1000},
    {"CgaInMonoText", Adapter::Cga, 2, 25, 2, 25, 8, 0x1000},
    {"MdaIgnoresColourMode", Adapter::Mda, 3, 25, 7, 25, 14, 0x1000},
    {"VgaColourInMode7", Adapter::VgaColour, 7, 25, 7, 25, 16, 0x1000},
    {"EgaColourHasNoMode7", Adapter::EgaColour, 7, 25, 3, 25, 14, 0x1000},
};

class StartUp : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartUp, TheConfiguredModeAndRowsAreSetAsTheBiosWould) {
    const StartCase& c = GetParam();
    TestMachine tm(configFor(c.adapter, c.startMode, c.rows));
    machine::Machine& m = tm.machine();
    const machine::VideoState& v = m.video();
    EXPECT_EQ(m.peek8(machine::bda::videoMode), c.mode);
    EXPECT_EQ(v.mode, c.mode);
    EXPECT_EQ(v.rows, c.shownRows);
    EXPECT_EQ(v.charHeight, c.charHeight);
    EXPECT_EQ(m.peek16(machine::bda::pageSize), c.pageSize);
    EXPECT_EQ(m.peek8(machine::bda::modeControl) & 0x20, 0x20);  // blinking on
    EXPECT_TRUE(v.blinking);
    // The usual underline cursor near the bottom of the cell, in BDA and display state.
    const uint8_t start = c.charHeight == 8 ? 6 : static_cast<uint8_t>(c.charHeight - 3);
    EXPECT_EQ(m.peek8(machine::bda::cursorShape + 1), start);
    EXPECT_EQ(m.peek8(machine::bda::cursorShape), start + 1);
    EXPECT_EQ(v.cursorStart, start);
    EXPECT_FALSE(v.cursorHidden());
    const bool egaBios = c.adapter != Adapter::Cga && c.adapter != Adapter::Mda;
    EXPECT_EQ(m.peek8(machine::bda::lastRow), egaBios ? c.shownRows - 1 : 0);
    // The page the adapter shows is in present memory, cleared.
    EXPECT_EQ(m.peek16(v.textSegment() * 16u + (c.shownRows * 80u - 1) * 2), 0x0720);
}

INSTANTIATE_TEST_SUITE_P(Video, StartUp, ::testing::ValuesIn(startCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(VideoStateInformation, VgaFillsTheBufferAndPointsAtTheModeTable) {
    TestMachine tm(configFor(Adapter::VgaColour, 3, 50));
    machine::Machine& m = tm.machine();
    call10(m, 0x0200, 0x0000, 0, 0x0A05);  // cursor to row 10, column 5
    Registers r;
    r.ax = 0x1B00;
    r.es = 0x5000;
    r.di = 0x0010;
    m.interrupt(0x10, r);
    ASSERT_EQ(r.al(), 0x1B);
    const uint32_t b = 0x50010;
    EXPECT_EQ(m.peek8(b + 0x04), 3);
    EXPECT_EQ(m.peek16(b + 0x05), 80);
    EXPECT_EQ(m.peek16(b + 0x07), 0x2000);
    EXPECT_EQ(m.peek16(b + 0x0B), 0x0A05);
    EXPECT_EQ(m.peek16(b + 0x1E), 0x3D4);
    EXPECT_EQ(m.peek8(b + 0x22), 50);
    EXPECT_EQ(m.peek16(b + 0x23), 8);
    EXPECT_EQ(m.peek8(b + 0x25), 0x08);
    EXPECT_EQ(m.peek8(b + 0x2D) & 0x20, 0x20);  // blinking
    const uint32_t table = m.peek16(b + 2) * 16u + m.peek16(b);
    EXPECT_NE(m.peek8(table) & 0x08, 0);  // mode 3
    EXPECT_NE(m.peek8(table) & 0x80, 0);  // mode 7
    EXPECT_GE(table, 0xC0000u);

    TestMachine ega(configFor(Adapter::EgaColour));
    Registers e;
    e.ax = 0x1B00;
    ega->interrupt(0x10, e);
    EXPECT_EQ(e.ax, 0x1B00);  // the EGA BIOS does not know it
}

// Without a card nothing answers in the video range, at the adapters' ports or at C000h;
// the BIOS keeps its data and sets no mode, and the rest of the machine goes on.
TEST(NoAdapter, NothingAnswersAndTheRestOfTheMachineGoesOn) {
    TestMachine tm(configFor(Adapter::None));
    machine::Machine& m = tm.machine();
    for (uint16_t port :
         std::initializer_list<uint16_t>{0x3B5, 0x3BA, 0x3C5, 0x3C9, 0x3CC, 0x3D5, 0x3DA})
        EXPECT_EQ(m.in(port), 0xFF) << std::hex << port;
    for (uint32_t a : {0xA0000u, 0xAFFFFu, 0xB0000u, 0xB8000u, 0xBFFFFu, 0xC0000u})
        EXPECT_EQ(m.peek8(a), 0xFF) << std::hex << a;
    m.poke8(0xA1234, 0x12);
    EXPECT_EQ(m.peek8(0xA1234), 0xFF);

    for (uint16_t mode : std::initializer_list<uint16_t>{0x13, 0x07, 0x03, 0x12}) {
        call10(m, mode);
        EXPECT_EQ(call10(m, 0x0F00).ax, 0x5003);
    }
    machine::GraphicsPicture p;
    EXPECT_FALSE(machine::readGraphicsPicture(m, p));
    std::vector<uint8_t> page;
    machine::readVisibleTextPage(m, page);
    EXPECT_TRUE(page.empty());
    EXPECT_EQ(machine::textColour(m, 15), (machine::Rgb{0, 0, 0}));

    // Text goes nowhere; the cursor the BIOS keeps moves on.
    const char text[] = "hello\r\n$";
    for (uint32_t i = 0; i < sizeof text; ++i)
        m.poke8(0x60000 + i, static_cast<uint8_t>(text[i]));
    Registers dos;
    dos.ax = 0x0900;
    dos.ds = 0x6000;
    m.interrupt(0x21, dos);
    call10(m, 0x0E41);
    EXPECT_EQ(call10(m, 0x0300).dx, 0x0101);
    EXPECT_EQ(m.peek8(0xB8000), 0xFF);
    EXPECT_EQ(call10(m, 0x1000, 0x3F01).ax, 0x1000);  // no palette registers
}

}  // namespace
