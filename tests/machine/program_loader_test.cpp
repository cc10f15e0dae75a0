#include "machine/dos/program_loader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/test_machine.h"

namespace {

using testing_support::callInterrupt;
using testing_support::TestMachine;

void putWord(std::vector<uint8_t>& file, size_t at, uint16_t value) {
    file[at] = static_cast<uint8_t>(value);
    file[at + 1] = static_cast<uint8_t>(value >> 8);
}

// An .EXE file of a 32-byte header and `image`, with these relocations and start registers.
std::vector<uint8_t> exeFile(const std::vector<uint8_t>& image,
                             const std::vector<std::pair<uint16_t, uint16_t>>& relocations = {},
                             uint16_t cs = 0, uint16_t ip = 0, uint16_t ss = 0,
                             uint16_t sp = 0x200) {
    const size_t header = 32;
    std::vector<uint8_t> file(header, 0);
    file[0] = 'M';
    file[1] = 'Z';
    const size_t size = header + image.size();
    putWord(file, 2, static_cast<uint16_t>(size % 512));
    putWord(file, 4, static_cast<uint16_t>((size + 511) / 512));
    putWord(file, 6, static_cast<uint16_t>(relocations.size()));
    putWord(file, 8, header / 16);
    putWord(file, 0x0C, 0xFFFF);
    putWord(file, 0x0E, ss);
    putWord(file, 0x10, sp);
    putWord(file, 0x14, ip);
    putWord(file, 0x16, cs);
    putWord(file, 0x18, 0x1C);
    EXPECT_LE(0x1C + relocations.size() * 4, header);
    for (size_t i = 0; i < relocations.size(); ++i) {
        putWord(file, 0x1C + 4 * i, relocations[i].second);
        putWord(file, 0x1E + 4 * i, relocations[i].first);
    }
    file.insert(file.end(), image.begin(), image.end());
    return file;
}

TEST(ProgramLoader, PlacesTheImageAfterItsPrefixAsDosDoes) {
    TestMachine pc;
    std::vector<uint8_t> image(1000);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>(i * 7);
    // A far pointer at 0010h whose segment (0002h) the loader relocates.
    putWord(image, 0x10, 0x1234);
    putWord(image, 0x12, 0x0002);
    const auto result =
        machine::loadExecutable(pc.machine(), exeFile(image, {{0, 0x12}}, 0x0003, 0x0010, 0x0020));
    ASSERT_TRUE(result) << result.error().reason;
    const machine::LoadedProgram& loaded = *result;

    EXPECT_EQ(loaded.imageSegment, loaded.prefixSegment + 0x10);
    EXPECT_EQ(loaded.imageBytes, image.size());
    EXPECT_EQ(loaded.cs, loaded.imageSegment + 3);
    EXPECT_EQ(loaded.ip, 0x10);
    EXPECT_EQ(loaded.ss, loaded.imageSegment + 0x20);
    EXPECT_EQ(loaded.sp, 0x200);
    EXPECT_EQ(*pc->at(loaded.imageSegment, 999), image[999]);
    EXPECT_EQ(pc->peek16(machine::linearAddress(loaded.imageSegment, 0x12)),
              loaded.imageSegment + 2);

    // The prefix: INT 20h, the top of memory, an empty command tail; DOS 62h names it.
    EXPECT_EQ(pc->peek16(machine::linearAddress(loaded.prefixSegment, 0)), 0x20CD);
    EXPECT_EQ(pc->peek16(machine::linearAddress(loaded.prefixSegment, 2)), 0xA000);
    EXPECT_EQ(*pc->at(loaded.prefixSegment, 0x81), 0x0D);
    EXPECT_EQ(callInterrupt(pc.machine(), 0x21, 0x6200).bx, loaded.prefixSegment);
}

TEST(ProgramLoader, RefusesWhatDosWouldRefuse) {
    std::vector<uint8_t> good = exeFile(std::vector<uint8_t>(100, 1));
    std::vector<uint8_t> shortened = good;
    shortened.resize(good.size() - 1);
    std::vector<uint8_t> noSignature = good;
    noSignature[1] = 'X';
    std::vector<uint8_t> badHeaderSize = good;
    putWord(badHeaderSize, 8, 0x0100);
    std::vector<uint8_t> badLastPage = good;
    putWord(badLastPage, 2, 600);
    std::vector<uint8_t> tooBig = exeFile(std::vector<uint8_t>(620 * 1024, 0));
    const struct {
        const char* name;
        std::vector<uint8_t> file;
        const char* fault;
    } cases[] = {
        {"empty", {}, "it is not a DOS executable (no MZ header)"},
        {"no signature", noSignature, "it is not a DOS executable (no MZ header)"},
        {"shorter than its header says", shortened,
         "it is shorter than its header says (131 of 132 bytes)"},
        {"header longer than the file", badHeaderSize,
         "its header gives an impossible header size"},
        {"last page past 512", badLastPage, "its header gives an impossible size"},
        {"too big", tooBig, "it needs 620 KB and does not fit into the PC's conventional memory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestMachine pc;
        const auto result = machine::loadExecutable(pc.machine(), c.file);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().reason, c.fault);
    }
}

}  // namespace
