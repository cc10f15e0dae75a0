#include "viewer/document_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/core/machine.h"
#include "tests/support/temp_directory.h"
#include "tests/support/test_machine.h"
#include "tests/support/toolkit_fixture.h"
#include "viewer/docview.h"

namespace {

using machine::Adapter;
using testing_support::TestMachine;
namespace scan = testing_support::scan;

constexpr uint64_t fadeMs = 64 * 25;
// The view waits for its first key once the start's fade-out and its own fade-in are through.
constexpr uint64_t viewWaitsMs = 2 * fadeMs;

// The text page as it stood at one moment of a run.
struct Snapshot {
    explicit Snapshot(uint64_t ms, uint16_t seg = 0xB800) : atMs(ms), segment(seg) {}

    uint64_t atMs;
    uint16_t segment;
    bool taken = false;
    std::vector<uint8_t> cells;

    char charAt(int x, int y) const { return static_cast<char>(cells[offset(x, y)]); }
    uint8_t byteAt(int x, int y) const { return cells[offset(x, y)]; }
    uint8_t attrAt(int x, int y) const { return cells[offset(x, y) + 1]; }
    std::string text(int x, int y, int n) const {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += charAt(x + i, y);
        return s;
    }
    static size_t offset(int x, int y) { return static_cast<size_t>(2 * (80 * (y - 1) + x - 1)); }
};

// docview on a machine whose current directory holds the document, with snapshots of the
// screen taken at given times.
class DocumentView : public ::testing::Test {
  protected:
    void writeDocument(const std::string& bytes) { dir_.write("CREWMRPH.DOC", bytes); }

    machine::MachineConfig config(Adapter adapter = Adapter::VgaColour) const {
        auto c = testing_support::virtualConfig();
        c.adapter = adapter;
        c.startMode = machine::isMonochrome(adapter) ? 7 : 3;
        c.currentDirectory = dir_.path();
        c.mouse = machine::MouseKind::ThreeButtons;
        return c;
    }

    int run(TestMachine& tm, std::vector<Snapshot*> snapshots = {}) {
        tm->addSyncHook([&tm, snapshots] {
            for (Snapshot* s : snapshots) {
                if (s->taken || tm->clock().elapsedUs() < s->atMs * 1000)
                    continue;
                const uint8_t* p = tm->at(s->segment, 0);
                s->cells.assign(p, p + 4000);
                s->taken = true;
            }
        });
        const int code = tm.run([] { viewer::runDocview(); });
        for (const Snapshot* s : snapshots)
            EXPECT_TRUE(s->taken) << "no snapshot at " << s->atMs << " ms";
        return code;
    }

    // Esc for the view, then a key for the closing screen.
    static void leave(TestMachine& tm, uint64_t atMs) {
        tm.script().keyAt(atMs, 27, scan::esc).keyAt(atMs + 2 * fadeMs + 500, ' ', 0x39);
    }

    static std::string numberedLines(int n) {
        std::string s;
        for (int i = 1; i <= n; ++i)
            s += "Line " + std::to_string(i) + " of the document.\r\n";
        return s;
    }

    testing_support::TempDirectory dir_;
};

TEST_F(DocumentView, TheViewsLayoutCellByCell) {
    writeDocument(numberedLines(40));
    TestMachine tm(config());
    Snapshot s{viewWaitsMs + 300};
    leave(tm, viewWaitsMs + 500);
    ASSERT_EQ(run(tm, {&s}), 0);

    // Row 1: the title bar, centred.
    const std::string title = "The MoRPHaXiS Doc Viewer - CREWMRPH.DOC";
    EXPECT_EQ(s.text(1, 1, 80), std::string(20, ' ') + title + std::string(21, ' '));
    for (int x = 1; x <= 80; ++x) {
        ASSERT_EQ(s.attrAt(x, 1), 0x9F) << x;
        ASSERT_EQ(s.attrAt(x, 25), 0x9F) << x;
    }
    // Row 2: the top border with the close icon.
    EXPECT_EQ(s.byteAt(1, 2), 0xDA);
    EXPECT_EQ(s.text(3, 2, 3), "[\xFE]");
    EXPECT_EQ(s.attrAt(3, 2), 0x1F);
    EXPECT_EQ(s.attrAt(4, 2), 0x1B);
    EXPECT_EQ(s.attrAt(5, 2), 0x1F);
    EXPECT_EQ(s.byteAt(6, 2), 0xC4);
    EXPECT_EQ(s.byteAt(80, 2), 0xBF);
    // Rows 3 to 23: the frame, the first 21 lines in the body colour, the vertical bar.
    for (int y = 3; y <= 23; ++y) {
        const std::string line = "Line " + std::to_string(y - 2) + " of the document.";
        EXPECT_EQ(s.text(2, y, 78), line + std::string(78 - line.size(), ' ')) << y;
        EXPECT_EQ(s.byteAt(1, y), 0xB3) << y;
        EXPECT_EQ(s.attrAt(1, y), 0x1F) << y;
        EXPECT_EQ(s.attrAt(2, y), 0x17) << y;
        EXPECT_EQ(s.attrAt(79, y), 0x17) << y;
        EXPECT_EQ(s.attrAt(80, y), 0x1F) << y;
    }
    EXPECT_EQ(s.byteAt(80, 3), 0x18);  // up arrow
    EXPECT_EQ(s.byteAt(80, 4), 0x08);  // thumb: line 1
    EXPECT_EQ(s.byteAt(80, 5), 0xB0);
    EXPECT_EQ(s.byteAt(80, 22), 0xB0);
    EXPECT_EQ(s.byteAt(80, 23), 0x19);  // down arrow
    // Row 24: the bottom border with the horizontal bar.
    EXPECT_EQ(s.byteAt(1, 24), 0xC0);
    EXPECT_EQ(s.byteAt(2, 24), 0x1B);  // left arrow
    EXPECT_EQ(s.byteAt(3, 24), 0x08);  // thumb: column 1
    EXPECT_EQ(s.byteAt(78, 24), 0xB0);
    EXPECT_EQ(s.byteAt(79, 24), 0x1A);  // right arrow
    EXPECT_EQ(s.byteAt(80, 24), 0xD9);
    // Row 25: the date from column 2 (the machine starts on 22 December 2026 at noon), the
    // keys from column 30, the time ending in column 79.
    EXPECT_EQ(s.text(1, 25, 14), " Dec 22, 2026 ");
    EXPECT_EQ(s.text(30, 25, 24), "F7 - Print    ESC - Quit");
    EXPECT_EQ(s.text(66, 25, 15), " 12:00:03 p.m. ");
}

TEST_F(DocumentView, TheClockAppearsOnlyOnceTheViewWaitsForAKey) {
    writeDocument(numberedLines(5));
    TestMachine tm(config());
    Snapshot fading{fadeMs + 800}, waiting{viewWaitsMs + 100};
    leave(tm, viewWaitsMs + 500);
    ASSERT_EQ(run(tm, {&fading, &waiting}), 0);
    EXPECT_EQ(fading.text(1, 1, 30).substr(20), "The MoRPHa");
    EXPECT_EQ(fading.text(1, 25, 80),
              std::string(29, ' ') + "F7 - Print    ESC - Quit" + std::string(27, ' '));
    EXPECT_EQ(waiting.text(2, 25, 12), "Dec 22, 2026");
}

TEST_F(DocumentView, TheClockLeavesNoCharactersOfALongerText) {
    struct Case {
        const char* what;
        machine::DateTime start;  // the view waits from about 3.2 s on
        std::string before, after;
        int column;
    };
    const Case cases[] = {
        {"September 30 to October 1", {1996, 9, 30, 23, 59, 55}, "Sep 30, 1996", "Oct 1, 1996 ", 2},
        {"12:59 a.m. to 1:00 a.m.", {1996, 9, 30, 0, 59, 55}, "12:59:58 a.m.", " 1:00:00 a.m.", 67},
        {"12:59 p.m. to 1:00 p.m.",
         {1996, 9, 30, 12, 59, 55},
         "12:59:58 p.m.",
         " 1:00:00 p.m.",
         67},
    };
    writeDocument(numberedLines(5));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto cfg = config();
        cfg.start = c.start;
        TestMachine tm(cfg);
        Snapshot before{viewWaitsMs + 100}, after{viewWaitsMs + 2500};
        leave(tm, viewWaitsMs + 3000);
        ASSERT_EQ(run(tm, {&before, &after}), 0);
        const int n = static_cast<int>(c.after.size());
        EXPECT_EQ(before.text(c.column, 25, n), c.before);
        EXPECT_EQ(after.text(c.column, 25, n), c.after);
        for (int x = c.column; x < c.column + n; ++x)
            EXPECT_EQ(after.attrAt(x, 25), 0x9F);
    }
}

TEST_F(DocumentView, EscF10AndTheCloseIconLeaveTheViewForTheClosingScreen) {
    struct Case {
        const char* what;
        bool click;
        uint8_t ch, scan;
    };
    const Case cases[] = {
        {"Esc", false, 27, scan::esc},
        {"F10", false, 0, scan::f10},
        {"the close icon", true, 0, 0},
    };
    writeDocument(numberedLines(30));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestMachine tm(config());
        if (c.click)
            testing_support::clickAt(tm.script(), viewWaitsMs + 200, 4, 2);
        else
            tm.script().keyAt(viewWaitsMs + 200, c.ch, c.scan);
        tm.script().key(2 * fadeMs + 500, ' ', 0x39);
        Snapshot closing{viewWaitsMs + 200 + 2 * fadeMs + 300};
        ASSERT_EQ(run(tm, {&closing}), 0);
        EXPECT_EQ(closing.text(1, 3, 80).find("Line"), std::string::npos);
        EXPECT_NE(tm.charAt(1, 23), ' ');  // the credit line
        EXPECT_TRUE(tm->keyboard().empty());
    }
}

TEST_F(DocumentView, AnEmptyDocumentShowsTheBarsAndAnEmptyWindow) {
    writeDocument("");
    TestMachine tm(config());
    Snapshot s{viewWaitsMs + 300};
    leave(tm, viewWaitsMs + 500);
    ASSERT_EQ(run(tm, {&s}), 0);
    EXPECT_EQ(s.text(21, 1, 39), "The MoRPHaXiS Doc Viewer - CREWMRPH.DOC");
    for (int y = 3; y <= 23; ++y)
        EXPECT_EQ(s.text(2, y, 78), std::string(78, ' ')) << y;
    EXPECT_EQ(s.byteAt(80, 4), 0xB0);  // no thumb: no line to mark
}

TEST_F(DocumentView, OnAMonochromeDisplayTheViewTakesTheMonochromeLook) {
    writeDocument(numberedLines(30));
    TestMachine tm(config(Adapter::Mda));
    Snapshot s{viewWaitsMs + 300, 0xB000};
    leave(tm, viewWaitsMs + 500);
    ASSERT_EQ(run(tm, {&s}), 0);
    EXPECT_EQ(s.text(21, 1, 39), "The MoRPHaXiS Doc Viewer - CREWMRPH.DOC");
    EXPECT_EQ(s.attrAt(1, 1), 0x70);
    EXPECT_EQ(s.attrAt(40, 25), 0x70);
    EXPECT_EQ(s.text(2, 3, 6), "Line 1");
    EXPECT_EQ(s.attrAt(1, 3), 0x70);
    EXPECT_EQ(s.attrAt(2, 3), 0x70);
}

TEST_F(DocumentView, ADocumentTooBigForMemoryShowsTheLinesThatFitted) {
    writeDocument(numberedLines(20000));
    auto cfg = config();
    cfg.memoryLimit = 256 * 1024;
    TestMachine tm(cfg);
    Snapshot s{viewWaitsMs + 300};
    tm.script().keyAt(viewWaitsMs + 200, 0, scan::ctrlPgDn);
    leave(tm, viewWaitsMs + 500);
    ASSERT_EQ(run(tm, {&s}), 0);
    // Ctrl+PgDn went to the end of what was loaded: thousands of lines, not all.
    const std::string top = s.text(2, 3, 20);
    ASSERT_EQ(top.substr(0, 5), "Line ");
    EXPECT_GT(std::stoi(top.substr(5)), 1000);
    EXPECT_LT(std::stoi(top.substr(5)), 20000);
}

}  // namespace
