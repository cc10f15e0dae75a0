#include <gtest/gtest.h>

#include <cstdint>

#include "machine/core/machine.h"
#include "runtime/heap.h"
#include "runtime/system.h"
#include "tests/support/test_machine.h"
#include "tui/look/display_info.h"
#include "tui/look/look_defaults.h"

using machine::Adapter;
using machine::Registers;
using testing_support::TestMachine;
using tui::AdapterKind;

namespace {

machine::MachineConfig display(Adapter adapter, uint8_t mode, uint8_t rows = 25) {
    auto c = testing_support::virtualConfig();
    c.adapter = adapter;
    c.startMode = mode;
    c.textRows = rows;
    return c;
}

struct Look {
    uint8_t border, body, title, icon;
};
constexpr Look red{0x4C, 0x4F, 0x4E, 0x43};
constexpr Look mono{0x70, 0x70, 0x70, 0x70};

// Both globals as the program's start-up makes them, on a fresh heap.
void startLook() {
    rt::heapReset(1u << 20);
    tui::startDisplayInfo();
    tui::startLookDefaults();
}

// Makes a video BIOS that knows only what the test stages: every 10h call passes through
// `answer` first, and a call it does not take is answered by nobody (registers unchanged).
template <class F>
void stageVideoBios(TestMachine& tm, F answer) {
    tm->hookInterrupt(0x10, [answer](Registers& r) {
        answer(r);
        return true;
    });
}

void answerMode(Registers& r, uint8_t mode) {
    if (r.ah() == 0x0F) {
        r.setAl(mode);
        r.setAh(80);
    }
}

}  // namespace

TEST(DisplayInfo, EveryAdapterIsDescribedAsTheBiosReportsIt) {
    struct Case {
        const char* name;
        machine::MachineConfig config;
        AdapterKind kind;
        uint16_t segment;
        uint8_t rows;
        bool colour;
    };
    const Case cases[] = {
        {"VGA colour, mode 3", display(Adapter::VgaColour, 3), AdapterKind::VgaColour, 0xB800, 25,
         true},
        {"VGA mono, mode 7", display(Adapter::VgaMono, 7), AdapterKind::VgaMono, 0xB000, 25, false},
        {"VGA colour, mode 2", display(Adapter::VgaColour, 2), AdapterKind::VgaColour, 0xB800, 25,
         false},
        {"CGA, mode 2", display(Adapter::Cga, 2), AdapterKind::CgaAdapter, 0xB800, 25, false},
        {"VGA, 50 rows", display(Adapter::VgaColour, 3, 50), AdapterKind::VgaColour, 0xB800, 50,
         true},
        {"EGA, 43 rows", display(Adapter::EgaColour, 3, 43), AdapterKind::EgaColour, 0xB800, 43,
         true},
        {"CGA", display(Adapter::Cga, 3), AdapterKind::CgaAdapter, 0xB800, 25, true},
        {"MDA", display(Adapter::Mda, 7), AdapterKind::MonoAdapter, 0xB000, 25, false},
        {"Hercules", display(Adapter::Hercules, 7), AdapterKind::MonoAdapter, 0xB000, 25, false},
        {"EGA mono", display(Adapter::EgaMono, 7), AdapterKind::EgaMono, 0xB000, 25, false},
        {"MCGA", display(Adapter::Mcga, 3), AdapterKind::McgaColour, 0xB800, 25, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestMachine tm(c.config);
        tm.run(startLook);
        const tui::DisplayInfo& info = *tui::displayInfo;
        EXPECT_EQ(info.getAdapterKind(), c.kind);
        EXPECT_EQ(info.getVideoSegment(), c.segment);
        EXPECT_EQ(info.getVideoBase(), tm->at(c.segment, 0));
        EXPECT_EQ(info.getColumns(), 80);
        EXPECT_EQ(info.getRows(), c.rows);
        EXPECT_EQ(info.isColourDisplay(), c.colour);
        const Look want = c.colour ? red : mono;
        const tui::LookDefaults& look = *tui::lookDefaults;
        EXPECT_EQ(look.getBorderAttr(), want.border);
        EXPECT_EQ(look.getBodyAttr(), want.body);
        EXPECT_EQ(look.getTitleAttr(), want.title);
        EXPECT_EQ(look.getIconAttr(), want.icon);
        EXPECT_EQ(look.getMoveKey(), 354);
        EXPECT_EQ(look.getFinishKey(), 324);
        EXPECT_EQ(look.getEscapeKey(), 27);
    }
}

TEST(DetectAdapter, TheDisplayCombinationCodeDecides) {
    struct Case {
        uint8_t code;
        AdapterKind kind;
    };
    const Case cases[] = {
        {0x00, AdapterKind::NoDisplay},  {0x01, AdapterKind::MonoAdapter},
        {0x02, AdapterKind::CgaAdapter}, {0x04, AdapterKind::EgaColour},
        {0x05, AdapterKind::EgaMono},    {0x06, AdapterKind::CgaAdapter},
        {0x07, AdapterKind::VgaMono},    {0x08, AdapterKind::VgaColour},
        {0x0A, AdapterKind::McgaColour}, {0x0B, AdapterKind::McgaMono},
        {0x0C, AdapterKind::McgaColour}, {0x0D, AdapterKind::CgaAdapter},
        {0xFF, AdapterKind::CgaAdapter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.code));
        TestMachine tm;
        const uint8_t code = c.code;
        stageVideoBios(tm, [code](Registers& r) {
            if (r.ax == 0x1A00) {
                r.setAl(0x1A);
                r.bx = code;  // an inactive display of 0 must not matter
            }
        });
        EXPECT_EQ(tui::detectAdapter(), c.kind);
    }
}

TEST(DetectAdapter, WithoutTheCombinationServiceTheEgaInformationDecides) {
    for (const uint8_t bh : {uint8_t{0}, uint8_t{1}}) {
        TestMachine tm;
        stageVideoBios(tm, [bh](Registers& r) {
            if (r.ah() == 0x12 && r.bl() == 0x10) {
                r.setBh(bh);
                r.setBl(0x03);  // 256 KB
            }
        });
        EXPECT_EQ(tui::detectAdapter(), bh == 0 ? AdapterKind::EgaColour : AdapterKind::EgaMono);
    }
}

TEST(DetectAdapter, OlderBiosesAreToldApartByTheEquipmentWord) {
    for (uint16_t initialMode = 0; initialMode < 4; ++initialMode) {
        SCOPED_TRACE(initialMode);
        TestMachine tm;
        stageVideoBios(tm, [](Registers&) {});  // knows neither 1Ah nor 12h
        tm->hookInterrupt(0x11, [initialMode](Registers& r) {
            r.ax = static_cast<uint16_t>(0x4001 | (initialMode << 4));
            return true;
        });
        EXPECT_EQ(tui::detectAdapter(),
                  initialMode == 3 ? AdapterKind::MonoAdapter : AdapterKind::CgaAdapter);
    }
}

TEST(DisplayInfo, RowsComeFromTheCharacterGeneratorOrDefaultTo25) {
    struct Case {
        bool answers;
        uint8_t lastRow;
        uint8_t rows;
    };
    const Case cases[] = {{false, 0, 25}, {true, 24, 25}, {true, 42, 43},
                          {true, 49, 50}, {true, 0, 25},  {true, 0xFF, 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.lastRow));
        TestMachine tm;
        stageVideoBios(tm, [c](Registers& r) {
            answerMode(r, 3);
            if (c.answers && r.ax == 0x1130 && r.bh() == 0) {
                r.cx = 8;
                r.setDl(c.lastRow);
            }
        });
        tui::DisplayInfo info;
        info.init();
        EXPECT_EQ(info.getRows(), c.rows);
    }
}

TEST(DisplayInfo, ColumnsAre80EvenInA40ColumnMode) {
    TestMachine tm;
    stageVideoBios(tm, [](Registers& r) {
        if (r.ah() == 0x0F)
            r.ax = 0x2801;  // mode 1, 40 columns
    });
    tui::DisplayInfo info;
    info.init();
    EXPECT_EQ(info.getColumns(), 80);
    EXPECT_EQ(info.getVideoSegment(), 0xB800);
}

TEST(DisplayInfo, ColourIsDecidedByTheModeAtEachCall) {
    TestMachine tm;
    uint8_t mode = 3;
    uint8_t code = 0x08;
    stageVideoBios(tm, [&mode, &code](Registers& r) {
        answerMode(r, mode);
        if (r.ax == 0x1A00) {
            r.setAl(0x1A);
            r.setBl(code);
        }
    });
    tui::DisplayInfo info;
    info.init();
    EXPECT_TRUE(info.isColourDisplay());
    mode = 2;
    EXPECT_FALSE(info.isColourDisplay());
    mode = 3;
    EXPECT_TRUE(info.isColourDisplay());
    EXPECT_EQ(info.getVideoSegment(), 0xB800);  // fixed at start-up

    code = 0x00;  // no display is not a monochrome kind
    info.init();
    EXPECT_EQ(info.getAdapterKind(), AdapterKind::NoDisplay);
    EXPECT_TRUE(info.isColourDisplay());
    code = 0x0B;
    info.init();
    EXPECT_FALSE(info.isColourDisplay());
}

TEST(LookDefaults, TheSetIsChosenOnceAtCreation) {
    TestMachine tm;
    uint8_t mode = 2;
    stageVideoBios(tm, [&mode](Registers& r) {
        answerMode(r, mode);
        if (r.ax == 0x1A00) {
            r.setAl(0x1A);
            r.setBl(0x08);
        }
    });
    tm.run(startLook);
    EXPECT_EQ(tui::lookDefaults->getBodyAttr(), 0x70);
    mode = 3;
    EXPECT_TRUE(tui::displayInfo->isColourDisplay());
    EXPECT_EQ(tui::lookDefaults->getBodyAttr(), 0x70);
}
