#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "machine/core/machine.h"
#include "tests/support/temp_directory.h"
#include "tests/support/test_machine.h"

using machine::Registers;
using testing_support::TestMachine;

namespace {

// A buffer that a program passes at the top of a segment goes on at the segment's start,
// as offsets wrap at 64 KiB; nothing reads or writes past the end of the address space.
constexpr uint16_t topSegment = 0xFFFF;

void putText(TestMachine& tm, uint16_t offset, const char* text) {
    for (size_t i = 0; i < std::strlen(text); ++i)
        tm->poke8(machine::linearAddress(topSegment, static_cast<uint16_t>(offset + i)),
                  static_cast<uint8_t>(text[i]));
}

std::string rowStart(TestMachine& tm, int length) {
    std::string s;
    for (int x = 1; x <= length; ++x)
        s += static_cast<char>(tm.charAt(x, 1));
    return s;
}

TEST(SegmentWrap, DosStringOutputWrapsItsOffset) {
    TestMachine tm;
    putText(tm, 0xFFFE, "ab");
    putText(tm, 0x0000, "c$");
    tm->poke8(machine::linearAddress(topSegment, 0xFFFF) + 1, '$');  // where no wrap would look
    Registers r;
    r.setAh(0x09);
    r.ds = topSegment;
    r.dx = 0xFFFE;
    tm->interrupt(0x21, r);
    EXPECT_EQ(rowStart(tm, 3), "abc");
}

TEST(SegmentWrap, BiosWriteStringWrapsItsOffset) {
    TestMachine tm;
    putText(tm, 0xFFFE, "ab");
    putText(tm, 0x0000, "cd");
    Registers r;
    r.ax = 0x1300;
    r.bx = 0x0007;
    r.cx = 4;
    r.es = topSegment;
    r.bp = 0xFFFE;
    tm->interrupt(0x10, r);
    EXPECT_EQ(rowStart(tm, 4), "abcd");
}

TEST(SegmentWrap, StateInformationWrapsItsBuffer) {
    TestMachine tm;
    Registers r;
    r.ax = 0x1B00;
    r.es = topSegment;
    r.di = 0xFFF0;
    tm->interrupt(0x10, r);
    ASSERT_EQ(r.al(), 0x1B);
    EXPECT_EQ(tm->peek8(machine::linearAddress(topSegment, 0xFFF4)), 3);   // the video mode
    EXPECT_EQ(tm->peek8(machine::linearAddress(topSegment, 0x0012)), 25);  // rows, at 22h
}

}  // namespace

namespace {

TEST(SegmentWrap, DosReadAndWriteWrapTheirBuffers) {
    // A buffer at the top of its segment goes on at the segment's start, as the CPU's string
    // moves would take it, both ways.
    testing_support::TempDirectory dir;
    auto config = testing_support::virtualConfig();
    config.currentDirectory = dir.path();
    TestMachine tm(config);
    const auto call = [&](uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx) {
        Registers r;
        r.ax = ax;
        r.bx = bx;
        r.cx = cx;
        r.ds = topSegment;
        r.dx = dx;
        tm->interrupt(0x21, r);
        EXPECT_FALSE(r.carry()) << std::hex << ax;
        return r.ax;
    };
    putText(tm, 0x0100, "WRAP.TXT");
    tm->poke8(machine::linearAddress(topSegment, 0x0108), 0);
    putText(tm, 0xFFFC, "abcd");
    putText(tm, 0x0000, "efgh");
    const uint16_t handle = call(0x3C00, 0, 0, 0x0100);
    EXPECT_EQ(call(0x4000, handle, 8, 0xFFFC), 8);
    call(0x3E00, handle, 0, 0);
    EXPECT_EQ(dir.read("WRAP.TXT"), "abcdefgh");

    putText(tm, 0xFFFC, "....");
    putText(tm, 0x0000, "....");
    const uint16_t again = call(0x3D00, 0, 0, 0x0100);
    EXPECT_EQ(call(0x3F00, again, 8, 0xFFFC), 8);
    EXPECT_EQ(tm->peek8(machine::linearAddress(topSegment, 0xFFFF)), 'd');
    EXPECT_EQ(tm->peek8(machine::linearAddress(topSegment, 0x0000)), 'e');
    EXPECT_EQ(tm->peek8(machine::linearAddress(topSegment, 0x0003)), 'h');
}

}  // namespace
