#include <gtest/gtest.h>

#include <string>

#include "machine/core/machine.h"
#include "machine/video/graphics_page.h"
#include "machine/video/palette.h"
#include "machine/video/video_adapter.h"
#include "tests/machine/video_test_support.h"

using machine::Adapter;
using machine::GraphicsPicture;
using machine::Registers;
using machine::Rgb;
using testing_support::call10;
using testing_support::configFor;
using testing_support::TestMachine;

namespace {

constexpr Rgb black{0, 0, 0}, white{255, 255, 255};

constexpr uint32_t bit(int mode) {
    return 1u << mode;
}
constexpr uint32_t range(int first, int last) {
    uint32_t bits = 0;
    for (int mode = first; mode <= last; ++mode)
        bits |= bit(mode);
    return bits;
}

Rgb pixel(const GraphicsPicture& p, int x, int y) {
    return p.pixels[static_cast<size_t>(y) * p.width + x];
}

GraphicsPicture picture(const machine::Machine& m) {
    GraphicsPicture p;
    EXPECT_TRUE(machine::readGraphicsPicture(m, p));
    return p;
}

void selectPlanes(machine::Machine& m, uint8_t mask) {
    m.out(0x3C4, 0x02);
    m.out(0x3C5, mask);
}

// ---- which modes each BIOS offers -------------------------------------------------------

struct OfferCase {
    const char* name;
    Adapter adapter;
    uint32_t modes;  // bit n: mode n, 00h-13h
    bool answers1B;
};

const OfferCase offerCases[] = {
    {"Mda", Adapter::Mda, bit(7), false},
    {"Hercules", Adapter::Hercules, bit(7), false},
    {"Cga", Adapter::Cga, range(0, 6), false},
    {"EgaColour", Adapter::EgaColour, range(0, 6) | bit(0x0D) | bit(0x0E) | bit(0x10), false},
    {"EgaMono", Adapter::EgaMono, bit(7) | bit(0x0F), false},
    {"Mcga", Adapter::Mcga, range(0, 6) | bit(0x11) | bit(0x13), true},
    {"VgaColour", Adapter::VgaColour, range(0, 7) | range(0x0D, 0x13), true},
    {"VgaMono", Adapter::VgaMono, range(0, 7) | range(0x0D, 0x13), true},
    {"None", Adapter::None, 0, false},
};

class ModesOffered : public ::testing::TestWithParam<OfferCase> {};

// The static functionality table names the modes that the mode set takes; a mode the adapter
// lacks is ignored and leaves the display as it was.
TEST_P(ModesOffered, TheModeSetTakesWhatTheFunctionalityTableNames) {
    const OfferCase& c = GetParam();
    TestMachine tm(configFor(c.adapter));
    machine::Machine& m = tm.machine();

    Registers state;
    state.ax = 0x1B00;
    state.es = 0x5000;
    state.di = 0x0100;
    m.interrupt(0x10, state);
    EXPECT_EQ(state.ax, c.answers1B ? 0x1B1B : 0x1B00);
    if (c.answers1B) {
        const uint32_t table = m.peek16(0x50102) * 16u + m.peek16(0x50100);
        const uint32_t offered =
            m.peek8(table) | m.peek8(table + 1) << 8 | (m.peek8(table + 2) & 0x0F) << 16;
        EXPECT_EQ(offered, c.modes);
    }

    for (uint8_t mode = 0; mode <= 0x13; ++mode) {
        const uint8_t before = m.peek8(machine::bda::videoMode);
        const Registers r = call10(m, mode);
        EXPECT_EQ(r.ax, mode) << "mode " << int(mode);  // the mode set returns nothing
        const uint8_t now = (c.modes & bit(mode)) != 0 ? mode : before;
        EXPECT_EQ(m.peek8(machine::bda::videoMode), now) << "mode " << int(mode);
        EXPECT_EQ(call10(m, 0x0F00).al(), now) << "mode " << int(mode);
        GraphicsPicture p;
        const bool graphics = now != 7 && now > 3;
        EXPECT_EQ(machine::readGraphicsPicture(m, p), graphics) << "mode " << int(mode);
        EXPECT_EQ(p.pixels.size(), static_cast<size_t>(p.width) * p.height);
        EXPECT_EQ(p.pixels.empty(), !graphics);
    }
}

INSTANTIATE_TEST_SUITE_P(Video, ModesOffered, ::testing::ValuesIn(offerCases),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- what the mode set lays out ---------------------------------------------------------

struct LayoutCase {
    const char* name;
    Adapter adapter;
    uint8_t mode;
    uint8_t columns, rows, charHeight;
    uint16_t pageSize, crtcPort;
    uint8_t cgaPalette;
    int width, height;
};

const LayoutCase layoutCases[] = {
    {"Cga04", Adapter::Cga, 0x04, 40, 25, 8, 0x4000, 0x3D4, 0x30, 320, 200},
    {"Cga06", Adapter::Cga, 0x06, 80, 25, 8, 0x4000, 0x3D4, 0x3F, 640, 200},
    {"Ega0D", Adapter::EgaColour, 0x0D, 40, 25, 8, 0x2000, 0x3D4, 0x30, 320, 200},
    {"Ega10", Adapter::EgaColour, 0x10, 80, 25, 14, 0x8000, 0x3D4, 0x30, 640, 350},
    {"EgaMono0F", Adapter::EgaMono, 0x0F, 80, 25, 14, 0x8000, 0x3B4, 0x30, 640, 350},
    {"Mcga11", Adapter::Mcga, 0x11, 80, 30, 16, 0xA000, 0x3D4, 0x3F, 640, 480},
    {"Mcga13", Adapter::Mcga, 0x13, 40, 25, 8, 0xFA00, 0x3D4, 0x30, 320, 200},
    {"Vga05", Adapter::VgaColour, 0x05, 40, 25, 8, 0x4000, 0x3D4, 0x30, 320, 200},
    {"Vga0E", Adapter::VgaColour, 0x0E, 80, 25, 8, 0x4000, 0x3D4, 0x30, 640, 200},
    {"Vga11", Adapter::VgaColour, 0x11, 80, 30, 16, 0xA000, 0x3D4, 0x3F, 640, 480},
    {"Vga12", Adapter::VgaColour, 0x12, 80, 30, 16, 0xA000, 0x3D4, 0x30, 640, 480},
    {"Vga13", Adapter::VgaColour, 0x13, 40, 25, 8, 0xFA00, 0x3D4, 0x30, 320, 200},
    {"VgaMono12", Adapter::VgaMono, 0x12, 80, 30, 16, 0xA000, 0x3D4, 0x30, 640, 480},
};

class ModeLayout : public ::testing::TestWithParam<LayoutCase> {};

bool allOf(const GraphicsPicture& p, Rgb colour) {
    for (const Rgb& px : p.pixels) {
        if (!(px == colour))
            return false;
    }
    return true;
}

// Junk over the whole of the mode's memory: 64 KB at A000h, 32 KB at B800h; where there are
// planes, junk of its own in each, written through the map mask.
void scribble(machine::Machine& m, uint16_t segment) {
    const bool planar = m.videoAdapter().planes().active();
    const uint32_t bytes = segment == 0xA000 ? 0x10000 : 0x8000;
    for (int plane = 0; plane < (planar ? 4 : 1); ++plane) {
        selectPlanes(m, static_cast<uint8_t>(planar ? 1 << plane : 0x0F));
        for (uint32_t i = 0; i < bytes; ++i)
            m.poke8(segment * 16u + i, static_cast<uint8_t>(i * 7 + 1 + plane * 64));
    }
    selectPlanes(m, 0x0F);
    m.delay(1);
}

TEST_P(ModeLayout, TheModeSetFillsTheBiosDataAndClearsThePictureUnlessAskedToKeepIt) {
    const LayoutCase& c = GetParam();
    TestMachine tm(configFor(c.adapter));
    machine::Machine& m = tm.machine();
    call10(m, c.mode);
    const uint16_t segment = c.mode <= 6 ? 0xB800 : 0xA000;
    scribble(m, segment);
    EXPECT_FALSE(allOf(picture(m), black));
    call10(m, c.mode);

    EXPECT_EQ(m.peek8(machine::bda::videoMode), c.mode);
    EXPECT_EQ(m.peek16(machine::bda::columns), c.columns);
    EXPECT_EQ(m.peek16(machine::bda::pageSize), c.pageSize);
    EXPECT_EQ(m.peek16(machine::bda::crtcPort), c.crtcPort);
    EXPECT_EQ(m.peek8(machine::bda::cgaPalette), c.cgaPalette);
    EXPECT_EQ(m.peek8(machine::bda::activePage), 0);
    const bool egaBios = c.adapter != Adapter::Cga;
    EXPECT_EQ(m.peek8(machine::bda::lastRow), egaBios ? c.rows - 1 : 0);
    EXPECT_EQ(m.peek16(machine::bda::charHeight), egaBios ? c.charHeight : 0);
    const Registers now = call10(m, 0x0F00);
    EXPECT_EQ(now.al(), c.mode);
    EXPECT_EQ(now.ah(), c.columns);
    EXPECT_TRUE(m.video().graphics);

    GraphicsPicture p = picture(m);
    EXPECT_EQ(p.width, c.width);
    EXPECT_EQ(p.height, c.height);
    EXPECT_TRUE(allOf(p, black));
    for (uint32_t i = 0; i < 0x4000; i += 0x3FF)
        EXPECT_EQ(m.peek8(segment * 16u + i), 0) << i;

    scribble(m, segment);
    const GraphicsPicture before = picture(m);
    call10(m, 0x80 | c.mode);
    EXPECT_EQ(picture(m), before);
    const bool reportsKeep = c.adapter != Adapter::Cga && c.adapter != Adapter::Mcga;
    EXPECT_EQ(call10(m, 0x0F00).al(), reportsKeep ? (0x80 | c.mode) : c.mode);
    call10(m, c.mode);
    EXPECT_EQ(call10(m, 0x0F00).al(), c.mode) << "a mode set that clears says so again";
    EXPECT_TRUE(allOf(picture(m), black));
}

INSTANTIATE_TEST_SUITE_P(Video, ModeLayout, ::testing::ValuesIn(layoutCases),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- display pages ---------------------------------------------------------------------

struct PageCase {
    const char* name;
    Adapter adapter;
    uint8_t mode;
    uint8_t pages;  // as far as a plane's 64 KB (the CGA's 16 KB) go
};

const PageCase pageCases[] = {
    {"Ega0D", Adapter::EgaColour, 0x0D, 8}, {"Ega0E", Adapter::EgaColour, 0x0E, 4},
    {"Ega10", Adapter::EgaColour, 0x10, 2}, {"EgaMono0F", Adapter::EgaMono, 0x0F, 2},
    {"Vga0D", Adapter::VgaColour, 0x0D, 8}, {"Vga10", Adapter::VgaColour, 0x10, 2},
    {"Vga12", Adapter::VgaColour, 0x12, 1}, {"Cga06", Adapter::Cga, 0x06, 1},
};

class GraphicsPages : public ::testing::TestWithParam<PageCase> {};

// Function 05h shows the last page the mode has, from its start in memory: a pixel there
// shows, one at page 0's start does not (with one page, the second write is over it). A page
// past the last is refused.
TEST_P(GraphicsPages, TheLastPageShowsFromItsOwnStart) {
    const PageCase& c = GetParam();
    TestMachine tm(configFor(c.adapter));
    machine::Machine& m = tm.machine();
    call10(m, c.mode);
    const uint8_t last = static_cast<uint8_t>(c.pages - 1);
    const uint32_t window = c.mode <= 6 ? 0xB8000 : 0xA0000;
    const uint16_t pageSize = m.peek16(machine::bda::pageSize);
    selectPlanes(m, 0x0F);
    m.poke8(window, 0x40);
    m.poke8(window + last * uint32_t{pageSize}, 0x80);
    m.delay(1);

    call10(m, static_cast<uint16_t>(0x0500 | c.pages));
    EXPECT_EQ(m.peek8(machine::bda::activePage), 0) << "no such page";
    call10(m, static_cast<uint16_t>(0x0500 | last));
    EXPECT_EQ(m.peek8(machine::bda::activePage), last);
    EXPECT_EQ(call10(m, 0x0F00).bh(), last);
    EXPECT_EQ(m.peek16(machine::bda::pageStart), last * pageSize);
    const GraphicsPicture p = picture(m);
    EXPECT_NE(pixel(p, 0, 0), black);
    EXPECT_EQ(pixel(p, 1, 0), black);
    // A mode set shows page 0 again.
    call10(m, 0x80 | c.mode);
    EXPECT_EQ(m.peek8(machine::bda::activePage), 0);
    EXPECT_EQ(m.peek16(machine::bda::pageStart), 0);
    EXPECT_EQ(m.video().pageStart, 0);
}

INSTANTIATE_TEST_SUITE_P(Video, GraphicsPages, ::testing::ValuesIn(pageCases),
                         [](const auto& p) { return std::string(p.param.name); });

// Text functions in a graphics mode move the cursor but leave the pixels alone (glyphs are
// not drawn), and a text mode set shows text again.
TEST(GraphicsMode, TextCallsLeaveThePixelsAndTextComesBack) {
    TestMachine tm(configFor(Adapter::VgaColour));
    machine::Machine& m = tm.machine();
    call10(m, 0x12);
    call10(m, 0x0E41);
    call10(m, 0x0942, 0x0007, 10);
    call10(m, 0x0601, 0x0700, 0, 0x1D4F);
    EXPECT_EQ(call10(m, 0x0300).dl(), 1);
    EXPECT_TRUE(allOf(picture(m), black));
    call10(m, 0x03);
    GraphicsPicture p;
    EXPECT_FALSE(machine::readGraphicsPicture(m, p));
    EXPECT_EQ(p.width, 0);
    EXPECT_TRUE(p.pixels.empty());
    EXPECT_EQ(m.peek16(0xB8000), 0x0720);
}

// ---- planes -----------------------------------------------------------------------------

struct PlanarCase {
    const char* name;
    Adapter adapter;
    uint8_t mode;
    uint8_t paletteValue;  // for register 5, through 1000h
    Rgb shows;             // what that value shows
};

// On the VGA the value picks a DAC register, which 1010h sets.
const PlanarCase planarCases[] = {
    {"Ega10", Adapter::EgaColour, 0x10, 0x24, Rgb{255, 0, 0}},    // rgbRGB: both reds
    {"Ega0E", Adapter::EgaColour, 0x0E, 0x14, Rgb{255, 85, 85}},  // RGBI: red, intense
    {"Vga12", Adapter::VgaColour, 0x12, 0x30, Rgb{255, 0, 0}},
    {"Vga10", Adapter::VgaColour, 0x10, 0x30, Rgb{255, 0, 0}},
};

class Planes : public ::testing::TestWithParam<PlanarCase> {};

TEST_P(Planes, TheMapMaskSendsEachWriteToItsPlanesAndThePaletteColoursThem) {
    const PlanarCase& c = GetParam();
    TestMachine tm(configFor(c.adapter));
    machine::Machine& m = tm.machine();
    call10(m, c.mode);
    const machine::PlanarMemory& planes = m.videoAdapter().planes();
    constexpr uint32_t window = 0xA0000, line = 80;

    // Pixel 0 gets colour 5 (planes 0 and 2), pixel 2 colour 2, pixels 8-15 colour 15, pixels
    // 28-31 colour 3; the second line's first byte is colour 8.
    const struct {
        uint8_t mask;
        uint32_t offset;
        uint8_t value;
    } writes[] = {
        {0x01, 0, 0x80},
        {0x01, 3, 0x0F},
        {0x04, 0, 0x80},
        {0x02, 0, 0x20},
        {0x0F, 1, 0xFF},
        {0x08, line, 0xFF},
        {0x00, 2 * line, 0xFF},  // no plane enabled: the write
                                 // goes nowhere
        {0x04, 2, 0x00},         // what the plane holds already
        {0x02, 3, 0x0F},         // what plane 0 holds there, and plane 1 does not
    };
    for (const auto& w : writes) {
        selectPlanes(m, w.mask);
        m.poke8(window + w.offset, w.value);
    }

    const uint8_t expected[4][4] = {
        {0x80, 0xFF, 0x00, 0x0F},
        {0x20, 0xFF, 0x00, 0x0F},
        {0x80, 0xFF, 0x00, 0x00},
        {0x00, 0xFF, 0x00, 0x00},
    };
    for (int p = 0; p < 4; ++p) {
        for (uint32_t i = 0; i < 4; ++i)
            EXPECT_EQ(planes.plane(p)[i], expected[p][i]) << "plane " << p << ", byte " << i;
        EXPECT_EQ(planes.plane(p)[line], p == 3 ? 0xFF : 0x00) << "plane " << p;
        EXPECT_EQ(planes.plane(p)[2 * line], 0) << "plane " << p;
    }
    // A load gives the plane the read map selects, whatever the map mask.
    for (uint8_t p = 0; p < 4; ++p) {
        m.out(0x3CE, 0x04);
        m.out(0x3CF, p);
        EXPECT_EQ(m.peek8(window), expected[p][0]) << "plane " << p;
    }
    m.out(0x3CF, 0x00);

    call10(m, 0x1000, static_cast<uint16_t>(c.paletteValue << 8 | 5));
    call10(m, 0x1000, 0x3F02);           // colour 2: white on every display
    call10(m, 0x1010, 0x30, 0, 0x3F00);  // DAC 30h: red (the EGA has none)
    GraphicsPicture p = picture(m);
    EXPECT_EQ(pixel(p, 0, 0), c.shows);
    EXPECT_EQ(pixel(p, 1, 0), black);
    EXPECT_EQ(pixel(p, 2, 0), white);
    for (int x = 8; x < 16; ++x)
        EXPECT_EQ(pixel(p, x, 0), white);
    EXPECT_EQ(pixel(p, 28, 0), pixel(p, 31, 0));
    EXPECT_NE(pixel(p, 28, 0), black);
    EXPECT_EQ(pixel(p, 0, 1), pixel(p, 7, 1));
    EXPECT_EQ(pixel(p, 0, 1), (Rgb{85, 85, 85}));  // colour 8: dark grey
    EXPECT_EQ(pixel(p, 8, 1), black);
    EXPECT_EQ(pixel(p, 0, 2), black);

    // The colour plane enable (attribute register 12h) hides planes from the display, not
    // from memory: with plane 0 alone, colours 5 and 15 show as 1, colour 2 as 0.
    m.in(0x3DA);
    m.out(0x3C0, 0x12);
    m.out(0x3C0, 0x01);
    m.out(0x3C0, 0x20);
    p = picture(m);
    EXPECT_EQ(pixel(p, 0, 0), pixel(p, 8, 0));
    EXPECT_NE(pixel(p, 0, 0), black);
    EXPECT_EQ(pixel(p, 2, 0), black);
    EXPECT_EQ(planes.plane(1)[0], 0x20);
}

INSTANTIATE_TEST_SUITE_P(Video, Planes, ::testing::ValuesIn(planarCases),
                         [](const auto& p) { return std::string(p.param.name); });

// The graphics controller steers each store as it is made: the latches a load filled, the
// write mode, set/reset, the rotation and function, the bit mask. Each case starts from planes
// holding 0Fh, 33h, 55h and FFh at the byte and the latches loaded from them.
TEST(Planes, TheGraphicsControllerShapesEachStore) {
    const struct {
        const char* name;
        std::vector<std::pair<uint8_t, uint8_t>> registers;  // graphics controller index, value
        uint8_t mapMask, value;
        std::array<uint8_t, 4> planes;
    } cases[] = {
        {"write mode 0 replaces", {}, 0x0F, 0xA5, {0xA5, 0xA5, 0xA5, 0xA5}},
        {"only the planes the map mask enables", {}, 0x05, 0xA5, {0xA5, 0x33, 0xA5, 0xFF}},
        // What plane 0 holds already, into planes that hold something else: a store no look
        // at the memory could tell from what was there.
        {"a value the first plane holds reaches the others",
         {},
         0x0F,
         0x0F,
         {0x0F, 0x0F, 0x0F, 0x0F}},
        {"the bit mask keeps the latches' bits",
         {{0x08, 0xF0}},
         0x0F,
         0x00,
         {0x0F, 0x03, 0x05, 0x0F}},
        {"set/reset where enabled",
         {{0x00, 0x03}, {0x01, 0x06}},
         0x0F,
         0x00,
         {0x00, 0xFF, 0x00, 0x00}},
        {"rotated right", {{0x03, 0x04}}, 0x0F, 0x12, {0x21, 0x21, 0x21, 0x21}},
        {"AND with the latches", {{0x03, 0x08}}, 0x0F, 0x3C, {0x0C, 0x30, 0x14, 0x3C}},
        {"OR with the latches", {{0x03, 0x10}}, 0x0F, 0x80, {0x8F, 0xB3, 0xD5, 0xFF}},
        {"XOR with the latches", {{0x03, 0x18}}, 0x0F, 0xFF, {0xF0, 0xCC, 0xAA, 0x00}},
        {"write mode 1 copies the latches", {{0x05, 0x01}}, 0x0F, 0x00, {0x0F, 0x33, 0x55, 0xFF}},
        {"write mode 2 spreads a colour", {{0x05, 0x02}}, 0x0F, 0x09, {0xFF, 0x00, 0x00, 0xFF}},
        {"write mode 2 under the bit mask",
         {{0x05, 0x02}, {0x08, 0x0F}},
         0x0F,
         0x09,
         {0x0F, 0x30, 0x50, 0xFF}},
        {"write mode 3: set/reset where the byte has ones",
         {{0x05, 0x03}, {0x00, 0x05}},
         0x0F,
         0xF0,
         {0xFF, 0x03, 0xF5, 0x0F}},
        {"write mode 3 under the bit mask too",
         {{0x05, 0x03}, {0x00, 0x05}, {0x08, 0x3C}},
         0x0F,
         0xF0,
         {0x3F, 0x03, 0x75, 0xCF}},
    };
    constexpr std::array<uint8_t, 4> start{0x0F, 0x33, 0x55, 0xFF};
    constexpr uint32_t byte = 0xA0000 + 100, other = 0xA0000 + 200;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestMachine tm(configFor(Adapter::VgaColour));
        machine::Machine& m = tm.machine();
        call10(m, 0x12);
        for (uint8_t p = 0; p < 4; ++p) {
            selectPlanes(m, static_cast<uint8_t>(1 << p));
            m.poke8(byte, start[p]);
        }
        m.peek8(byte);  // fills the latches
        for (const auto& [index, value] : c.registers) {
            m.out(0x3CE, index);
            m.out(0x3CF, value);
        }
        selectPlanes(m, c.mapMask);
        m.poke8(byte, c.value);
        const machine::PlanarMemory& planes = m.videoAdapter().planes();
        for (int p = 0; p < 4; ++p) {
            EXPECT_EQ(planes.plane(p)[100], c.planes[p]) << "plane " << p;
            EXPECT_EQ(planes.plane(p)[other - 0xA0000], 0) << "plane " << p;
        }
    }
}

// Read mode 1 compares each pixel's colour, in the planes that count, with a colour.
TEST(Planes, ReadMode1FindsThePixelsOfAColour) {
    TestMachine tm(configFor(Adapter::EgaColour));
    machine::Machine& m = tm.machine();
    call10(m, 0x10);
    constexpr std::array<uint8_t, 4> planes{0x0F, 0x33, 0x55, 0xFF};  // colours 8 to 15 by pixel
    for (uint8_t p = 0; p < 4; ++p) {
        selectPlanes(m, static_cast<uint8_t>(1 << p));
        m.poke8(0xA0000, planes[p]);
    }
    const struct {
        uint8_t colour, dontCare, found;
    } cases[] = {
        {0x0F, 0x0F, 0x01},  // pixel 7 alone
        {0x08, 0x0F, 0x80},  // pixel 0 alone
        {0x09, 0x09, 0x0F},  // planes 0 and 3 only: pixels 4 to 7
        {0x00, 0x00, 0xFF},  // no plane counts: every pixel
    };
    m.out(0x3CE, 0x05);
    m.out(0x3CF, 0x08);
    for (const auto& c : cases) {
        m.out(0x3CE, 0x02);
        m.out(0x3CF, c.colour);
        m.out(0x3CE, 0x07);
        m.out(0x3CF, c.dontCare);
        EXPECT_EQ(m.peek8(0xA0000), c.found) << int{c.colour} << " " << int{c.dontCare};
    }
}

// ---- 256 colours ------------------------------------------------------------------------

class ByteAPixel : public ::testing::TestWithParam<Adapter> {};

TEST_P(ByteAPixel, Mode13ShowsEachByteThroughTheDac) {
    TestMachine tm(configFor(GetParam()));
    machine::Machine& m = tm.machine();
    call10(m, 0x13);
    m.poke8(0xA0000, 0x01);
    m.poke8(0xA0000 + 319, 0xC8);
    m.poke8(0xA0000 + 320 * 199 + 5, 0xFF);
    m.out(0x3C8, 0xC8);
    for (int v : {63, 32, 0})
        m.out(0x3C9, static_cast<uint8_t>(v));
    m.out(0x3C8, 0xFF);
    for (int v : {0, 63, 63})
        m.out(0x3C9, static_cast<uint8_t>(v));
    GraphicsPicture p = picture(m);
    ASSERT_EQ(p.width, 320);
    EXPECT_EQ(pixel(p, 0, 0), (Rgb{0, 0, 170}));  // the default's blue
    EXPECT_EQ(pixel(p, 319, 0), (Rgb{255, 129, 0}));
    EXPECT_EQ(pixel(p, 5, 199), (Rgb{0, 255, 255}));
    EXPECT_EQ(pixel(p, 1, 0), black);
    m.out(0x3C6, 0x0F);  // the pel mask: C8h shows as 08h, the default's dark grey
    EXPECT_EQ(pixel(picture(m), 319, 0), (Rgb{85, 85, 85}));
}

INSTANTIATE_TEST_SUITE_P(Video, ByteAPixel, ::testing::Values(Adapter::VgaColour, Adapter::Mcga));

// ---- the CGA's modes on every colour adapter ------------------------------------------

class CgaModes : public ::testing::TestWithParam<Adapter> {};

// The same program shows the same colours on a CGA, an MCGA, an EGA and a VGA: the BIOS's
// defaults and its colour select (0Bh) agree with the CGA's registers.
TEST_P(CgaModes, BanksColoursAndColourSelectAsOnTheCga) {
    TestMachine tm(configFor(GetParam()));
    machine::Machine& m = tm.machine();
    call10(m, 0x06);
    m.poke8(0xB8000, 0x80);                     // line 0, pixel 0
    m.poke8(0xB8000 + 0x2000 + 79, 0x01);       // line 1, pixel 639
    m.poke8(0xB8000 + 80 + 1, 0xFF);            // line 2, pixels 8-15
    m.poke8(0xB8000 + 0x2000 + 99 * 80, 0x80);  // line 199
    GraphicsPicture p = picture(m);
    ASSERT_EQ(p.width, 640);
    EXPECT_EQ(pixel(p, 0, 0), white);
    EXPECT_EQ(pixel(p, 1, 0), black);
    EXPECT_EQ(pixel(p, 639, 1), white);
    EXPECT_EQ(pixel(p, 638, 1), black);
    EXPECT_EQ(pixel(p, 7, 2), black);
    EXPECT_EQ(pixel(p, 8, 2), white);
    EXPECT_EQ(pixel(p, 15, 2), white);
    EXPECT_EQ(pixel(p, 0, 199), white);
    EXPECT_EQ(pixel(p, 0, 1), black);

    call10(m, 0x04);
    m.poke8(0xB8000, 0x1B);  // pixels 0, 1, 2, 3
    m.poke8(0xB8000 + 0x2000 + 79, 0x03);
    p = picture(m);
    ASSERT_EQ(p.width, 320);
    EXPECT_EQ(pixel(p, 0, 0), black);
    EXPECT_EQ(pixel(p, 1, 0), (Rgb{85, 255, 255}));  // cyan, magenta, white, bright
    EXPECT_EQ(pixel(p, 2, 0), (Rgb{255, 85, 255}));
    EXPECT_EQ(pixel(p, 3, 0), white);
    EXPECT_EQ(pixel(p, 319, 1), white);
    call10(m, 0x0B00, 0x0100);  // the other set: green, red, yellow
    call10(m, 0x0B00, 0x0011);  // on a blue background, still bright
    p = picture(m);
    EXPECT_EQ(pixel(p, 0, 0), (Rgb{0, 0, 170}));
    EXPECT_EQ(pixel(p, 1, 0), (Rgb{85, 255, 85}));
    EXPECT_EQ(pixel(p, 2, 0), (Rgb{255, 85, 85}));
    EXPECT_EQ(pixel(p, 3, 0), (Rgb{255, 255, 85}));
    call10(m, 0x0B00, 0x0000);  // bit 4 clear: the dim set, with brown
    p = picture(m);
    EXPECT_EQ(pixel(p, 1, 0), (Rgb{0, 170, 0}));
    EXPECT_EQ(pixel(p, 3, 0), (Rgb{170, 85, 0}));
}

INSTANTIATE_TEST_SUITE_P(Video, CgaModes,
                         ::testing::Values(Adapter::Cga, Adapter::Mcga, Adapter::EgaColour,
                                           Adapter::VgaColour));

// The CGA's own registers, as programs also write them: colour select 3D9h names the 640x200
// foreground; without the colour burst (mode 5) the 320x200 set is cyan, red and white.
TEST(CgaModes, TheCgaFollowsItsColourSelectAndModeControlPorts) {
    TestMachine tm(configFor(Adapter::Cga));
    machine::Machine& m = tm.machine();
    call10(m, 0x06);
    m.poke8(0xB8000, 0x80);
    m.out(0x3D9, 0x0E);
    EXPECT_EQ(pixel(picture(m), 0, 0), (Rgb{255, 255, 85}));
    call10(m, 0x05);
    m.poke8(0xB8000, 0x1B);
    const GraphicsPicture p = picture(m);
    EXPECT_EQ(pixel(p, 1, 0), (Rgb{85, 255, 255}));
    EXPECT_EQ(pixel(p, 2, 0), (Rgb{255, 85, 85}));
    EXPECT_EQ(pixel(p, 3, 0), white);
}

// The MCGA's 640x480 keeps one bit a pixel at A000h, 80 bytes a line, in the CGA's two
// colours; EGA monochrome 0Fh shows plane 0 as video and plane 2 as intensity.
TEST(TwoColourModes, McgaLinearAndEgaMonochromePlanes) {
    TestMachine mcga(configFor(Adapter::Mcga));
    call10(mcga.machine(), 0x11);
    mcga->poke8(0xA0000 + 479 * 80 + 79, 0x01);
    mcga->poke8(0xA0000 + 80, 0x80);
    GraphicsPicture p = picture(mcga.machine());
    EXPECT_EQ(pixel(p, 639, 479), white);
    EXPECT_EQ(pixel(p, 0, 1), white);
    EXPECT_EQ(pixel(p, 0, 0), black);

    TestMachine ega(configFor(Adapter::EgaMono));
    machine::Machine& m = ega.machine();
    call10(m, 0x0F);
    selectPlanes(m, 0x01);
    m.poke8(0xA0000, 0xC0);  // pixels 0 and 1: video
    selectPlanes(m, 0x04);
    m.poke8(0xA0000, 0x60);  // pixels 1 and 2: intensity
    selectPlanes(m, 0x02);
    m.poke8(0xA0000, 0xFF);  // plane 1 is not shown
    p = picture(m);
    EXPECT_EQ(pixel(p, 0, 0), machine::textColour(m, 7));
    EXPECT_EQ(pixel(p, 1, 0), machine::textColour(m, 15));
    EXPECT_EQ(pixel(p, 2, 0), machine::textColour(m, 15));
    EXPECT_EQ(pixel(p, 3, 0), black);
}

}  // namespace
