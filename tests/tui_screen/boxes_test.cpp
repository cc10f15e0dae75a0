#include <gtest/gtest.h>

#include <string>

#include "tests/tui_screen/screen_fixture.h"
#include "tui/screen/frame_sets.h"

using namespace testing_support;

namespace {

// The ten pieces of a frame as each style defines them, positions 1 to 10.
struct Style {
    uint8_t style;
    const char* pieces;
};

const Style styles[] = {
    {0, "          "},
    {1, "\xDA\xC4\xBF\xB3\xB4\xD9\xC0\xC3\xB3\xC4"},
    {2, "\xC9\xCD\xBB\xBA\xB9\xBC\xC8\xCC\xBA\xCD"},
    {3, "\xD6\xC4\xB7\xBA\xB6\xBD\xD3\xC7\xBA\xC4"},
    {4, "\xD5\xCD\xB8\xB3\xB5\xBE\xD4\xC6\xB3\xCD"},
    {5, "\xDA\xC4\xB7\xB3\xB5\xBC\xD4\xC6\xBA\xCD"},
    {219, "\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB"},
    {42, "**********"},
};

// A box from (1, 2) to (80, 24), margins 0, style 1, with a title.
void drawTitled(const rt::ShortString& title, uint8_t y2 = 24, uint8_t margins = 0) {
    tui::screen->drawBox(1, 2, 80, y2, margins, margins, 0x1F, 0x1E, 0x17, 1, false, title);
}

}  // namespace

TEST(Boxes, EveryStyleDrawsItsCornersAndEdges) {
    for (const Style& s : styles) {
        SCOPED_TRACE(static_cast<int>(s.style));
        TestMachine tm;
        runOnDottedDisplay(tm, [&] {
            tui::screen->drawFrame(5, 3, 15, 8, 0x4E, s.style);
            // The tees show where a title has a line of its own.
            tui::screen->drawBox(30, 3, 40, 8, 0, 0, 0x4E, 0x4F, 0x17, s.style, false, "|T");
        });
        const CellView v = videoCells(tm);
        const auto piece = [&](int position) { return s.pieces[position - 1]; };
        EXPECT_EQ(v.charAt(5, 3), piece(1));
        EXPECT_EQ(v.text(6, 3, 9), std::string(9, piece(2)));
        EXPECT_EQ(v.charAt(15, 3), piece(3));
        for (int y = 4; y <= 7; ++y) {
            EXPECT_EQ(v.charAt(5, y), piece(4)) << y;
            EXPECT_EQ(v.charAt(15, y), piece(9)) << y;
            EXPECT_EQ(v.text(6, y, 9), ".........") << "not filled";
        }
        EXPECT_EQ(v.charAt(15, 8), piece(6));
        EXPECT_EQ(v.charAt(5, 8), piece(7));
        EXPECT_EQ(v.text(6, 8, 9), std::string(9, piece(10)));
        EXPECT_EQ(v.attrAt(5, 3), 0x4E);
        EXPECT_EQ(v.attrAt(15, 8), 0x4E);
        EXPECT_EQ(v.attrAt(6, 4), 0x07);

        EXPECT_EQ(v.charAt(30, 5), piece(8));
        EXPECT_EQ(v.text(31, 5, 9), std::string(9, piece(2)));
        EXPECT_EQ(v.charAt(40, 5), piece(5));
    }
}

TEST(Boxes, FrameSetsAreTheStylesOneToFive) {
    for (const Style& s : styles) {
        if (s.style >= 1 && s.style <= 5) {
            EXPECT_EQ(tui::frameSets[s.style - 1u], std::string_view(s.pieces)) << +s.style;
        }
    }
    EXPECT_EQ(tui::titleCodes, "<+>^|_");
}

TEST(Boxes, AFilledBoxHasSpacesInTheFillColour) {
    TestMachine tm;
    runOnDottedDisplay(
        tm, [] { tui::screen->drawBox(5, 3, 15, 8, 0, 0, 0x4E, 0x4F, 0x17, 2, true, ""); });
    const CellView v = videoCells(tm);
    for (int y = 4; y <= 7; ++y)
        for (int x = 6; x <= 14; ++x) {
            ASSERT_EQ(v.charAt(x, y), ' ');
            ASSERT_EQ(v.attrAt(x, y), 0x17);
        }
    EXPECT_EQ(v.charAt(16, 4), '.');
}

TEST(Boxes, FrameAttributeZeroKeepsTheColoursUnderTheFrame) {
    TestMachine tm;
    tm.run([] {
        startToolkit();
        tui::screen->clearScreen(0x5A, '.');
        tui::screen->drawFrame(5, 3, 15, 8, 0, 1);
    });
    const CellView v = videoCells(tm);
    EXPECT_EQ(static_cast<uint8_t>(v.charAt(5, 3)), 0xDA);
    EXPECT_EQ(v.attrAt(5, 3), 0x5A);
    EXPECT_EQ(v.attrAt(10, 8), 0x5A);
}

TEST(Boxes, ANarrowBoxShowsOnlyItsCorners) {
    TestMachine tm;
    runOnDottedDisplay(tm, [] { tui::screen->drawFrame(5, 3, 6, 4, 0x0F, 1); });
    const CellView v = videoCells(tm);
    EXPECT_EQ(v.text(4, 3, 4), ".\xDA\xBF.");
    EXPECT_EQ(v.text(4, 4, 4), ".\xC0\xD9.");
}

TEST(Boxes, TitleCodesPlaceTheTitle) {
    struct Case {
        const char* what;
        std::string title;
        uint8_t y2;
        uint8_t margins;
        int x, y;  // where the shown title starts
        std::string shown;
    };
    const std::string hundred(100, 'T');
    const Case cases[] = {
        {"no codes: centred in the top edge", "Help", 24, 0, 39, 2, "Help"},
        {"< and _: left in the bottom edge", "<_Help", 24, 0, 2, 24, "Help"},
        {"_ and <: the same", "_<Help", 24, 0, 2, 24, "Help"},
        {"| and >: right on a line of its own", "|>Help", 24, 0, 76, 3, "Help"},
        {"> and |: the same", ">|Help", 24, 0, 76, 3, "Help"},
        {"^ alone: centred in the top edge", "^Help", 24, 0, 39, 2, "Help"},
        {"+ and _: centred in the bottom edge", "+_Help", 24, 0, 39, 24, "Help"},
        {"> in the top edge ends before the margin", ">Help", 24, 4, 72, 2, "Help"},
        {"< in the top edge starts after the margin", "<Help", 24, 4, 6, 2, "Help"},
        {"| in a box of two rows: top edge", "|Help", 3, 0, 39, 2, "Help"},
        {"100 characters are cut to 76 in the top edge", hundred, 24, 0, 3, 2,
         std::string(76, 'T')},
        {"margins take room from a top-edge title", hundred, 24, 4, 7, 2, std::string(68, 'T')},
        {"a line of its own has room for 78", "|<" + hundred, 24, 0, 2, 3, std::string(78, 'T')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestMachine tm;
        runOnDottedDisplay(tm, [&] { drawTitled(rt::ShortString(c.title), c.y2, c.margins); });
        const CellView v = videoCells(tm);
        EXPECT_EQ(v.text(c.x, c.y, static_cast<int>(c.shown.size())), c.shown);
        EXPECT_EQ(v.attrAt(c.x, c.y), 0x1E);
        // The cells beside the title are frame or interior, never title.
        EXPECT_NE(v.charAt(c.x - 1, c.y), 'T');
        EXPECT_NE(v.charAt(c.x + static_cast<int>(c.shown.size()), c.y), c.shown.back());
    }
}

TEST(Boxes, ATitleLineIsSeparatedFromTheContents) {
    TestMachine tm;
    runOnDottedDisplay(tm, [] { drawTitled("|>Help"); });
    const CellView v = videoCells(tm);
    EXPECT_EQ(v.text(1, 4, 80), "\xC3" + std::string(78, '\xC4') + "\xB4");
    EXPECT_EQ(v.attrAt(1, 4), 0x1F);
    EXPECT_EQ(v.text(76, 3, 5), "Help\xB3");
    // The top edge stays whole.
    EXPECT_EQ(v.text(2, 2, 78), std::string(78, '\xC4'));
}

TEST(Boxes, ATitleOfCodesAloneDrawsNoTitle) {
    for (const char* title : {"<", "<_", "|"}) {
        SCOPED_TRACE(title);
        TestMachine tm;
        runOnDottedDisplay(tm, [&] { drawTitled(title); });
        const CellView v = videoCells(tm);
        EXPECT_EQ(v.text(2, 2, 78), std::string(78, '\xC4'));
        EXPECT_EQ(v.text(2, 24, 78), std::string(78, '\xC4'));
        EXPECT_EQ(v.text(2, 4, 78), std::string(78, '.'));
    }
}

TEST(Boxes, TheTitleBarStyleShowsItsTitleAsGiven) {
    TestMachine tm;
    runOnDottedDisplay(
        tm, [] { tui::screen->drawBox(1, 1, 20, 5, 4, 4, 0x1F, 0x1E, 0x17, 6, false, "<Hi"); });
    const CellView v = videoCells(tm);
    EXPECT_EQ(v.text(1, 1, 21), std::string(20, '\xDF') + ".");
    EXPECT_EQ(v.attrAt(1, 1), 0x1F);
    EXPECT_EQ(v.text(1, 2, 20), "        <Hi         ");
    EXPECT_EQ(v.attrAt(9, 2), 0x1E);
    EXPECT_EQ(v.attrAt(1, 2), 0x17);
    EXPECT_EQ(v.text(1, 3, 20), std::string(20, '_'));
    // filled or not, the whole box is cleared and no side or bottom frame is drawn
    EXPECT_EQ(v.text(1, 5, 21), std::string(20, ' ') + ".");
    EXPECT_EQ(v.attrAt(20, 5), 0x17);
}
