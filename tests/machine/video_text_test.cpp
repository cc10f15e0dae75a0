#include <gtest/gtest.h>

#include <string>

#include "machine/bios/teletype.h"
#include "machine/core/machine.h"
#include "tests/machine/video_test_support.h"

using machine::Adapter;
using machine::Registers;
using machine::teletype;
using testing_support::call10;
using testing_support::configFor;
using testing_support::TestMachine;

namespace {

std::string rowText(TestMachine& tm, int row, int from = 1, int to = 80, uint16_t seg = 0xB800) {
    std::string s;
    for (int x = from; x <= to; ++x)
        s += static_cast<char>(tm.charAt(x, row, seg));
    return s;
}

void fillRows(TestMachine& tm, int rows, uint16_t seg = 0xB800) {
    for (int y = 1; y <= rows; ++y) {
        for (int x = 1; x <= 80; ++x) {
            *tm->at(seg, static_cast<uint16_t>(((y - 1) * 80 + x - 1) * 2)) =
                static_cast<uint8_t>('A' + (y - 1) % 26);
            *tm->at(seg, static_cast<uint16_t>(((y - 1) * 80 + x - 1) * 2 + 1)) =
                static_cast<uint8_t>(y);
        }
    }
}

TEST(ModeSet, ClearsMemoryResetsCursorAndPageUnlessAskedToKeepMemory) {
    TestMachine tm(configFor(Adapter::VgaColour));
    machine::Machine& m = tm.machine();
    fillRows(tm, 25);
    m.poke16(0xB8000 + 0x1000 * 3, 0x1E41);  // on page 3
    call10(m, 0x0500 | 2);
    call10(m, 0x0200, 0x0200, 0, 0x0510);
    call10(m, 0x0100, 0, 0x2000);
    call10(m, 0x0003);
    EXPECT_EQ(m.peek16(0xB8000), 0x0720);
    EXPECT_EQ(m.peek16(0xB8000 + 0x1000 * 3), 0x0720);
    EXPECT_EQ(m.peek8(machine::bda::activePage), 0);
    EXPECT_EQ(m.video().activePage, 0);
    EXPECT_EQ(call10(m, 0x0300, 0x0200).dx, 0);
    EXPECT_FALSE(m.video().cursorHidden());

    fillRows(tm, 1);
    call10(m, 0x0083);  // bit 7: keep video memory
    EXPECT_EQ(tm.charAt(80, 1), 'A');
    EXPECT_EQ(call10(m, 0x0F00).al(), 0x83);  // as the EGA and VGA report it

    // A mode the adapter does not have changes nothing.
    TestMachine mda(configFor(Adapter::Mda));
    mda->poke16(0xB0000, 0x0741);
    call10(mda.machine(), 0x0003);
    EXPECT_EQ(mda->video().mode, 7);
    EXPECT_EQ(mda->peek16(0xB0000), 0x0741);
}

TEST(Cursor, ShapeAndPositionAsTheBiosKeepsThem) {
    TestMachine tm(configFor(Adapter::VgaColour));
    machine::Machine& m = tm.machine();
    call10(m, 0x0100, 0, 0x2000);
    EXPECT_TRUE(m.video().cursorHidden());
    EXPECT_EQ(m.peek16(machine::bda::cursorShape), 0x2000);
    EXPECT_EQ(call10(m, 0x0300).cx, 0x2000);
    call10(m, 0x0100, 0, 0x0D0E);
    EXPECT_FALSE(m.video().cursorHidden());
    EXPECT_EQ(m.video().cursorStart, 13);
    EXPECT_EQ(m.video().cursorEnd, 14);
    EXPECT_EQ(m.peek8(machine::bda::cursorShape), 0x0E);      // end line first
    EXPECT_EQ(m.peek8(machine::bda::cursorShape + 1), 0x0D);  // then start line

    call10(m, 0x0200, 0x0000, 0, 0x1804);  // row 24, column 4
    Registers r = call10(m, 0x0300);
    EXPECT_EQ(r.dh(), 24);
    EXPECT_EQ(r.dl(), 4);
    EXPECT_EQ(r.cx, 0x0D0E);
    EXPECT_EQ(m.video().cursorColumn, 4);
    EXPECT_EQ(m.video().cursorRow, 24);
    // Parked below the screen, as programs do to hide it.
    call10(m, 0x0200, 0x0000, 0, 0x1900);
    EXPECT_EQ(call10(m, 0x0300).dh(), 25);
    // Each page keeps its own; the display follows the visible page.
    call10(m, 0x0200, 0x0100, 0, 0x0102);
    EXPECT_EQ(m.video().cursorRow, 25);
    call10(m, 0x0501);
    EXPECT_EQ(m.video().activePage, 1);
    EXPECT_EQ(m.video().pageStart, 0x1000);
    EXPECT_EQ(m.peek16(machine::bda::pageStart), 0x1000);
    EXPECT_EQ(m.video().cursorRow, 1);
    EXPECT_EQ(m.video().cursorColumn, 2);
    EXPECT_EQ(call10(m, 0x0F00).bh(), 1);
    // A program that writes the data area directly is seen at the next sync.
    m.poke8(machine::bda::cursorPositions + 2, 9);
    m.sync();
    EXPECT_EQ(m.video().cursorColumn, 9);
}

TEST(Teletype, ActsOnControlCharactersAndWraps) {
    TestMachine tm(configFor(Adapter::VgaColour));
    machine::Machine& m = tm.machine();
    teletype(m, "ab\bc\x07\r\nxy");
    EXPECT_EQ(rowText(tm, 1, 1, 3), "ac ");
    EXPECT_EQ(rowText(tm, 2, 1, 3), "xy ");
    EXPECT_EQ(tm.attrAt(1, 1), 0x07);  // the cells keep their attribute
    const Registers pos = call10(m, 0x0300);
    EXPECT_EQ(pos.dh(), 1);
    EXPECT_EQ(pos.dl(), 2);
    call10(m, 0x0200, 0, 0, 0x034F);  // the last column of row 3
    teletype(m, "!?");
    EXPECT_EQ(tm.charAt(80, 4), '!');
    EXPECT_EQ(tm.charAt(1, 5), '?');
    call10(m, 0x0200, 0, 0, 0x0400);
    teletype(m, "\b");  // stays in column 0
    EXPECT_EQ(call10(m, 0x0300).dx, 0x0400);
}

struct ScrollCase {
    const char* name;
    Adapter adapter;
    uint8_t startMode, rows;
};

const ScrollCase scrollCases[] = {
    {"Vga25", Adapter::VgaColour, 3, 25}, {"Vga50", Adapter::VgaColour, 3, 50},
    {"Ega43", Adapter::EgaColour, 3, 43}, {"Cga", Adapter::Cga, 3, 25},
    {"Mda", Adapter::Mda, 7, 25},
};

class TeletypeScroll : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(TeletypeScroll, ALineFeedOnTheLastRowScrollsTheScreenUp) {
    const ScrollCase& c = GetParam();
    TestMachine tm(configFor(c.adapter, c.startMode, c.rows));
    machine::Machine& m = tm.machine();
    const uint16_t seg = m.video().textSegment();
    fillRows(tm, c.rows, seg);
    const uint8_t last = static_cast<uint8_t>(c.rows - 1);
    call10(m, 0x0200, 0, 0, static_cast<uint16_t>(last << 8 | 5));
    teletype(m, "\n");
    EXPECT_EQ(tm.charAt(1, 1, seg), 'B');  // row 1 went, row 2 moved up
    EXPECT_EQ(tm.charAt(80, c.rows - 1, seg), static_cast<uint8_t>('A' + (c.rows - 1) % 26));
    EXPECT_EQ(rowText(tm, c.rows, 1, 80, seg), std::string(80, ' '));
    EXPECT_EQ(tm.attrAt(1, c.rows, seg), c.rows);  // the attribute under the cursor
    EXPECT_EQ(call10(m, 0x0300).dx, (last << 8) | 5);
    // Writing into the last column of the last row scrolls as well.
    call10(m, 0x0200, 0, 0, static_cast<uint16_t>(last << 8 | 79));
    teletype(m, "z");
    EXPECT_EQ(tm.charAt(80, c.rows - 1, seg), 'z');
    EXPECT_EQ(call10(m, 0x0300).dx, last << 8);
    // Through DOS, whose standard output is the teletype.
    Registers dos;
    dos.ax = 0x0200;
    dos.dx = 'Q';
    m.interrupt(0x21, dos);
    EXPECT_EQ(tm.charAt(1, c.rows, seg), 'Q');
}

INSTANTIATE_TEST_SUITE_P(Video, TeletypeScroll, ::testing::ValuesIn(scrollCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(ScrollWindow, UpAndDownInsideTheWindowFillingWithTheGivenAttribute) {
    TestMachine tm(configFor(Adapter::VgaColour));
    machine::Machine& m = tm.machine();
    fillRows(tm, 25);
    call10(m, 0x0602, 0x1F00, 0x0203, 0x0609);  // up 2: rows 2-6, columns 3-9 (0-based)
    EXPECT_EQ(rowText(tm, 3, 3, 11), "CEEEEEEEC");
    EXPECT_EQ(rowText(tm, 5, 3, 11), "EGGGGGGGE");
    EXPECT_EQ(rowText(tm, 6, 3, 11), "F       F");
    EXPECT_EQ(tm.attrAt(4, 7), 0x1F);
    EXPECT_EQ(tm.attrAt(3, 7), 7);              // outside the window
    call10(m, 0x0701, 0x2000, 0x0000, 0x0201);  // down 1: rows 0-2, columns 0-1
    EXPECT_EQ(rowText(tm, 1, 1, 3), "  A");
    EXPECT_EQ(rowText(tm, 2, 1, 3), "AAB");
    EXPECT_EQ(rowText(tm, 3, 1, 3), "BBC");
    EXPECT_EQ(rowText(tm, 4, 1, 3), "DDD");
    // Zero lines clears; a window past the screen edge is cut at it.
    call10(m, 0x0600, 0x7000, 0x1800, 0xFFFF);
    EXPECT_EQ(rowText(tm, 25), std::string(80, ' '));
    EXPECT_EQ(tm.attrAt(80, 25), 0x70);
    EXPECT_EQ(tm.charAt(1, 24), 'X');
    EXPECT_EQ(m.peek16(0xB8000 + 4000), 0x0720);  // page 1 untouched
}

TEST(CharacterCalls, ReadAndWriteAtTheCursorWithoutMovingIt) {
    TestMachine tm(configFor(Adapter::VgaColour));
    machine::Machine& m = tm.machine();
    call10(m, 0x0200, 0, 0, 0x184E);  // two cells before the end of the page
    call10(m, 0x0941, 0x001E, 5);     // five: cut at the end of the page
    EXPECT_EQ(tm.charAt(79, 25), 'A');
    EXPECT_EQ(tm.attrAt(80, 25), 0x1E);
    EXPECT_EQ(m.peek16(0xB8000 + 4000), 0x0720);
    call10(m, 0x0A42, 0x0000, 1);
    const Registers r = call10(m, 0x0800);
    EXPECT_EQ(r.al(), 'B');
    EXPECT_EQ(r.ah(), 0x1E);
    EXPECT_EQ(call10(m, 0x0300).dx, 0x184E);
}

TEST(WriteString, WritesWithAttributesAndMovesTheCursorOnlyWhenAsked) {
    TestMachine tm(configFor(Adapter::VgaColour));
    machine::Machine& m = tm.machine();
    const uint8_t cells[] = {'H', 0x4F, 'i', 0x1E};
    for (uint32_t i = 0; i < sizeof cells; ++i)
        m.poke8(0x60000 + i, cells[i]);
    Registers r;
    r.ax = 0x1302;
    r.cx = 2;
    r.dx = 0x0A0A;
    r.es = 0x6000;
    m.interrupt(0x10, r);
    EXPECT_EQ(tm.charAt(11, 11), 'H');
    EXPECT_EQ(tm.attrAt(11, 11), 0x4F);
    EXPECT_EQ(tm.attrAt(12, 11), 0x1E);
    EXPECT_EQ(call10(m, 0x0300).dx, 0);
    r.ax = 0x1301;
    r.bx = 0x0070;
    m.interrupt(0x10, r);
    EXPECT_EQ(tm.attrAt(11, 11), 0x70);
    EXPECT_EQ(tm.charAt(12, 11), 0x4F);
    EXPECT_EQ(call10(m, 0x0300).dx, 0x0A0C);
}

TEST(CharacterGenerator, FontLoadsLayTheScreenOutAnew) {
    TestMachine tm(configFor(Adapter::VgaColour));
    machine::Machine& m = tm.machine();
    call10(m, 0x1112);
    EXPECT_EQ(m.video().rows, 50);
    EXPECT_EQ(m.video().charHeight, 8);
    Registers info = call10(m, 0x1130, 0x0300);
    EXPECT_EQ(info.cx, 8);
    EXPECT_EQ(info.dl(), 49);
    EXPECT_EQ(m.video().cursorStart, 6);
    call10(m, 0x1114);
    EXPECT_EQ(m.video().rows, 25);
    EXPECT_EQ(m.peek16(machine::bda::pageSize), 0x1000);
    // 350 scan lines for the next mode set, then the 8-line font: 43 rows.
    EXPECT_EQ(call10(m, 0x1201, 0x0030).al(), 0x12);
    call10(m, 0x0003);
    EXPECT_EQ(m.video().charHeight, 14);
    call10(m, 0x1112);
    EXPECT_EQ(m.video().rows, 43);

    TestMachine cga(configFor(Adapter::Cga));
    call10(cga.machine(), 0x1112);
    EXPECT_EQ(cga->video().rows, 25);
}

}  // namespace
