#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "tests/tui_screen/screen_fixture.h"
#include "tui/screen/cell_primitives.h"
#include "tui/screen/retrace_wait.h"

using namespace testing_support;

namespace {

// A 4 x 3 cell memory inside a larger array, with guard bytes on both sides.
struct GuardedCells {
    static constexpr int width = 4, depth = 3, guard = 8;
    std::array<uint8_t, guard + width * depth * 2 + guard> bytes;

    GuardedCells() {
        bytes.fill(0xEE);
        for (int i = 0; i < width * depth; ++i) {
            cells()[2 * i] = '.';
            cells()[2 * i + 1] = 0x07;
        }
    }
    uint8_t* cells() { return bytes.data() + guard; }
    tui::CellMemory memory() { return {cells(), width, width * depth}; }
    CellView view() { return {cells(), width}; }
    bool guardsIntact() const {
        for (int i = 0; i < guard; ++i)
            if (bytes[i] != 0xEE || bytes[bytes.size() - 1 - i] != 0xEE)
                return false;
        return true;
    }
};

// Answers reads of the CRT status port from a repeating list and counts them.
struct StatusPort {
    std::vector<uint8_t> values;
    size_t reads = 0;
};

void mapStatusPort(TestMachine& tm, StatusPort& port) {
    tm->mapPort(0x3DA, {[&port] { return port.values[port.reads++ % port.values.size()]; }, {}});
}

}  // namespace

TEST(CellPrimitives, RunsContinueIntoTheNextRowAndStopAtTheMemorysEnd) {
    struct Case {
        const char* what;
        int x, y;
        const char* text;
        const char* rows[3];
    };
    const Case cases[] = {
        {"inside a row", 2, 1, "ab", {".ab.", "....", "...."}},
        {"on into the next row", 3, 1, "abcd", {"..ab", "cd..", "...."}},
        {"cut at the last cell", 3, 3, "abcdef", {"....", "....", "..ab"}},
        {"empty text", 1, 1, "", {"....", "....", "...."}},
        {"starting beyond the memory", 1, 4, "abc", {"....", "....", "...."}},
        {"starting before the memory", 0, 1, "abc", {"bc..", "....", "...."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GuardedCells g;
        tui::putText(g.memory(), static_cast<uint8_t>(c.x), static_cast<uint8_t>(c.y), 0x1F,
                     c.text);
        for (int y = 1; y <= 3; ++y)
            EXPECT_EQ(g.view().text(1, y, 4), c.rows[y - 1]) << "row " << y;
        EXPECT_TRUE(g.guardsIntact());
    }
}

TEST(CellPrimitives, CharsAndAttributesAreWrittenSeparately) {
    GuardedCells g;
    tui::putText(g.memory(), 1, 1, 0x1F, "ab");
    tui::putChars(g.memory(), 2, 1, "XYZ");
    tui::putAttr(g.memory(), 3, 3, 0x4E, 10);
    tui::putAttr(g.memory(), 1, 2, 0x70, 0);
    EXPECT_EQ(g.view().text(1, 1, 4), "aXYZ");
    EXPECT_EQ(g.view().attrAt(1, 1), 0x1F);
    EXPECT_EQ(g.view().attrAt(2, 1), 0x1F);
    EXPECT_EQ(g.view().attrAt(3, 1), 0x07);
    EXPECT_EQ(g.view().attrAt(1, 2), 0x07);
    EXPECT_EQ(g.view().attrAt(2, 3), 0x07);
    EXPECT_EQ(g.view().attrAt(3, 3), 0x4E);
    EXPECT_EQ(g.view().attrAt(4, 3), 0x4E);
    EXPECT_EQ(g.view().charAt(4, 3), '.');
    EXPECT_TRUE(g.guardsIntact());
}

TEST(CellPrimitives, WithSnowCheckEachCellWaitsForTheRetrace) {
    struct Case {
        const char* what;
        std::vector<uint8_t> status;
        size_t readsPerCell;
    };
    const Case cases[] = {
        {"vertical retrace: at once", {0x09}, 1},
        {"display enabled: wait for the next horizontal retrace", {0x00, 0x00, 0x01}, 3},
        {"in a horizontal retrace: wait for it to end and the next to begin",
         {0x01, 0x01, 0x00, 0x01},
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestMachine tm;
        StatusPort port{c.status};
        mapStatusPort(tm, port);
        tm.run([&] {
            tui::snowCheck = true;
            GuardedCells g;
            tui::putText(g.memory(), 1, 1, 0x1F, "abc");
            EXPECT_EQ(port.reads, 3 * c.readsPerCell);
            tui::putChars(g.memory(), 1, 2, "ab");
            tui::putAttr(g.memory(), 1, 3, 0x30, 4);
            EXPECT_EQ(port.reads, 9 * c.readsPerCell);
            uint8_t copy[8] = {};
            tui::copyCellsReadSynced(g.cells(), copy, 4);
            tui::copyCellsWriteSynced(copy, g.cells() + 8, 4);
            EXPECT_EQ(port.reads, 17 * c.readsPerCell);
            tui::snowCheck = false;
            EXPECT_EQ(g.view().text(1, 1, 4), "abc.");
            EXPECT_EQ(g.view().text(1, 2, 4), "abc.");  // row 1 copied onto row 2
            EXPECT_EQ(g.view().attrAt(4, 3), 0x30);
            tui::putText(g.memory(), 1, 1, 0x1F, "abc");
            EXPECT_EQ(port.reads, 17 * c.readsPerCell) << "no waits without snowCheck";
        });
    }
}

TEST(CellPrimitives, ReadSyncedCopiesWaitBeforeEachReadAndWriteSyncedBeforeEachWrite) {
    TestMachine tm;
    // The port handler looks at both sides at each wait: what the copy has done so far.
    uint8_t source[6] = {'a', 1, 'b', 2, 'c', 3};
    uint8_t target[6] = {};
    std::vector<int> copiedAtWait;
    tm->mapPort(0x3DA, {[&] {
                            int n = 0;
                            while (n < 3 && target[2 * n] == source[2 * n])
                                ++n;
                            copiedAtWait.push_back(n);
                            return uint8_t{0x08};
                        },
                        {}});
    tm.run([&] {
        tui::snowCheck = true;
        tui::copyCellsReadSynced(source, target, 3);
        std::memset(target, 0, sizeof target);
        tui::copyCellsWriteSynced(source, target, 3);
        tui::snowCheck = false;
    });
    EXPECT_EQ(copiedAtWait, (std::vector<int>{0, 1, 2, 0, 1, 2}));
}
