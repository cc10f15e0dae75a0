#include <gtest/gtest.h>

#include <string>

#include "runtime/console.h"
#include "runtime/program.h"
#include "runtime/run_error.h"
#include "tests/runtime/screen_text.h"
#include "tests/support/test_machine.h"

using testing_support::TestMachine;

namespace {

[[gnu::noinline]] void failWith(uint8_t code) {
    rt::runError(code);
}

// The report of one program that ends in failWith(code) after writing `before`.
std::pair<int, std::string> report(uint8_t code, const char* before = "") {
    TestMachine tm;
    const int exitCode = tm.run([&] {
        rt::runtimeStart();
        rt::write(before);
        failWith(code);
    });
    return {exitCode, testing_support::rowText(tm, 1)};
}

TEST(RunError, ReportsNumberAndPlaceAtTheCursorEndsTheLineAndExitsWithTheNumber) {
    const auto [code, row] = report(150, "partial line");
    EXPECT_EQ(code, 150);
    EXPECT_EQ(row.substr(0, 33), "partial lineRuntime error 150 at ");
    const auto [again, sameRow] = report(150, "partial line");
    EXPECT_EQ(sameRow, row);  // one call site, one place
    TestMachine tm;
    tm.run([] {
        rt::runtimeStart();
        rt::gotoXY(1, 5);
        failWith(7);
    });
    EXPECT_EQ(tm->peek8(machine::bda::cursorPositions + 1), 5);  // the line was ended
}

TEST(RunError, ThePlaceIsSegmentAndOffsetOfTheCaller) {
    EXPECT_EQ(rt::errorPlace(nullptr).segment, 0);
    EXPECT_EQ(rt::errorPlace(nullptr).offset, 0);
    const rt::ErrorPlace here = rt::errorPlace(reinterpret_cast<const void*>(&failWith));
    EXPECT_EQ(here.segment & 0x0FFF, 0);  // a segment of 64 KB pieces
    const auto [code, row] = report(2);
    const std::string place = row.substr(std::string("Runtime error 2 at ").size());
    ASSERT_EQ(place.size(), 10u) << row;
    EXPECT_NE(place, "0000:0000.");  // the program's own address was found
    EXPECT_EQ(place.find_first_not_of("0123456789ABCDEF:."), std::string::npos) << place;
}

}  // namespace
