#include "viewer/closing_screen.h"

#include <gtest/gtest.h>

#include <vector>

#include "viewer/crunched_format.h"

namespace {

constexpr uint8_t marker = 0xEE;
constexpr int decodedRows = 100;  // far more than the stream's row codes could reach

class ClosingScreen : public testing::Test {
  protected:
    ClosingScreen() : cells_(decodedRows * 160, marker) {
        viewer::crunch::decodeInto(viewer::closingScreen, viewer::closingScreenSize, cells_.data(),
                                   static_cast<uint32_t>(cells_.size()));
    }
    uint8_t charAt(int x, int y) const { return cells_[((y - 1) * 80 + (x - 1)) * 2]; }
    uint8_t attrAt(int x, int y) const { return cells_[((y - 1) * 80 + (x - 1)) * 2 + 1]; }
    bool untouched(int x, int y) const { return charAt(x, y) == marker && attrAt(x, y) == marker; }
    bool rowUntouched(int y) const {
        for (int x = 1; x <= 80; ++x) {
            if (!untouched(x, y))
                return false;
        }
        return true;
    }

  private:
    std::vector<uint8_t> cells_;
};

TEST_F(ClosingScreen, Is1527Bytes) {
    EXPECT_EQ(sizeof viewer::closingScreen, 1527u);
}

TEST_F(ClosingScreen, FillsRows2To23AndNothingElse) {
    EXPECT_TRUE(rowUntouched(1));
    for (int y = 2; y <= 23; ++y)
        EXPECT_FALSE(rowUntouched(y)) << "row " << y;
    for (int y = 24; y <= decodedRows; ++y)
        ASSERT_TRUE(rowUntouched(y)) << "row " << y;
}

TEST_F(ClosingScreen, LeavesTheCreditLinePlaceBlank) {
    for (int x = 1; x <= 60; ++x) {
        EXPECT_TRUE(untouched(x, 23) || (charAt(x, 23) == ' ' && (attrAt(x, 23) & 0xF0) == 0))
            << "column " << x;
    }
}

TEST_F(ClosingScreen, EndsWithARunOfRowCodes) {
    // Walk the stream code by code, so that an operand that happens to be 24 is not counted.
    namespace crunch = viewer::crunch;
    int trailingRowCodes = 0;
    for (int at = 0; at < viewer::closingScreenSize;) {
        const uint8_t code = viewer::closingScreen[at];
        trailingRowCodes = code == crunch::nextRowCode ? trailingRowCodes + 1 : 0;
        at += code == crunch::spaceRunCode ? 2 : code == crunch::charRunCode ? 3 : 1;
        ASSERT_LE(at, viewer::closingScreenSize) << "the last code lacks its operands";
    }
    EXPECT_GE(trailingRowCodes, 3);
}

}  // namespace
