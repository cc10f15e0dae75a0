#include "viewer/palette_fader.h"

#include <gtest/gtest.h>

#include "tests/support/test_machine.h"
#include "tests/viewer/fake_dac.h"

namespace {

using testing_support::FakeDac;
using testing_support::PortAccess;

class PaletteFader : public testing::Test {
  protected:
    testing_support::TestMachine tm;
    FakeDac dac{tm.machine()};

    template <class F>
    void run(F&& f) {
        tm.run(std::forward<F>(f));
    }
};

TEST_F(PaletteFader, ReadDacEntrySetsTheReadIndexThenReadsRedGreenBlue) {
    dac.registers[77] = {11, 22, 33};
    uint8_t r = 0, g = 0, b = 0;
    run([&] { viewer::readDacEntry(77, r, g, b); });
    EXPECT_EQ(r, 11);
    EXPECT_EQ(g, 22);
    EXPECT_EQ(b, 33);
    const std::vector<PortAccess> expected = {
        {0x3C7, true, 77}, {0x3C9, false, 11}, {0x3C9, false, 22}, {0x3C9, false, 33}};
    EXPECT_EQ(dac.log, expected);
}

TEST_F(PaletteFader, WriteDacEntrySetsTheWriteIndexThenWritesRedGreenBlue) {
    run([&] { viewer::writeDacEntry(200, 1, 2, 3); });
    const std::vector<PortAccess> expected = {
        {0x3C8, true, 200}, {0x3C9, true, 1}, {0x3C9, true, 2}, {0x3C9, true, 3}};
    EXPECT_EQ(dac.log, expected);
    EXPECT_EQ(dac.registers[200], (std::array<uint8_t, 3>{1, 2, 3}));
}

TEST_F(PaletteFader, SavePaletteReadsEntries0To63) {
    for (int i = 0; i < 256; ++i) {
        dac.registers[i] = {uint8_t(i & 63), uint8_t((i * 3) & 63), uint8_t((63 - i) & 63)};
    }
    run([] { viewer::savePalette(); });
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(viewer::savedPalette[i].red, dac.registers[i][0]) << i;
        EXPECT_EQ(viewer::savedPalette[i].green, dac.registers[i][1]) << i;
        EXPECT_EQ(viewer::savedPalette[i].blue, dac.registers[i][2]) << i;
    }
    ASSERT_EQ(dac.log.size(), 64u * 4);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(dac.log[i * 4], (PortAccess{0x3C7, true, uint8_t(i)}));
}

struct FadeCase {
    uint8_t level, saved, shown;
};

class FadeLevels : public PaletteFader, public testing::WithParamInterface<FadeCase> {};

TEST_P(FadeLevels, ScaleEveryComponentByLevelOver63Truncated) {
    const FadeCase c = GetParam();
    viewer::savedPalette.fill({c.saved, c.saved, c.saved});
    run([&] { viewer::setFadeLevel(c.level); });
    for (int i = 0; i < 64; ++i) {
        ASSERT_EQ(dac.registers[i], (std::array<uint8_t, 3>{c.shown, c.shown, c.shown})) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FadeLevels,
                         testing::Values(FadeCase{62, 1, 0}, FadeCase{62, 63, 62},
                                         FadeCase{63, 1, 1}, FadeCase{63, 63, 63},
                                         FadeCase{0, 63, 0}, FadeCase{1, 63, 1}, FadeCase{32, 2, 1},
                                         FadeCase{31, 2, 0}, FadeCase{40, 50, 31}));

TEST_F(PaletteFader, FullLevelWritesTheSavedColoursUnchangedAndZeroAllBlack) {
    for (int i = 0; i < 64; ++i) {
        viewer::savedPalette[i] = {uint8_t(i), uint8_t(63 - i), uint8_t((i * 7) % 64)};
    }
    run([] { viewer::setFadeLevel(63); });
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(dac.registers[i],
                  (std::array<uint8_t, 3>{uint8_t(i), uint8_t(63 - i), uint8_t((i * 7) % 64)}));
    }
    run([] { viewer::setFadeLevel(0); });
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(dac.registers[i], (std::array<uint8_t, 3>{}));
}

TEST_F(PaletteFader, SetFadeLevelWritesEntries0To63InOrderAndNoOthers) {
    for (auto& r : dac.registers)
        r = {9, 9, 9};
    viewer::savedPalette.fill({63, 42, 21});
    run([] { viewer::setFadeLevel(21); });
    ASSERT_EQ(dac.log.size(), 64u * 4);
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(dac.log[i * 4], (PortAccess{0x3C8, true, uint8_t(i)}));
        EXPECT_EQ(dac.log[i * 4 + 1], (PortAccess{0x3C9, true, 21}));
        EXPECT_EQ(dac.log[i * 4 + 2], (PortAccess{0x3C9, true, 14}));
        EXPECT_EQ(dac.log[i * 4 + 3], (PortAccess{0x3C9, true, 7}));
    }
    for (int i = 64; i < 256; ++i)
        EXPECT_EQ(dac.registers[i], (std::array<uint8_t, 3>{9, 9, 9}));
}

}  // namespace
