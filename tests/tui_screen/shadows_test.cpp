#include <gtest/gtest.h>

#include <vector>

#include "tests/tui_screen/screen_fixture.h"
#include "tui/screen/shadow_style.h"

using namespace testing_support;

namespace {

struct Rect {
    int x1, y1, x2, y2;
    bool has(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};

// Draws the shadow of a box on a display of dots in 1Fh and tells which cells were shaded
// (attribute 7) and whether any character changed.
struct Shaded {
    std::vector<bool> cells;
    bool charactersKept = true;
    tui::CellRect area;
};

Shaded shadeBox(tui::CellRect box, uint8_t corner, uint8_t w, uint8_t d, char ch = ' ') {
    TestMachine tm;
    Shaded result;
    tm.run([&] {
        startToolkit();
        tui::screen->clearScreen(0x1F, '.');
        tui::ShadowStyle& style = *tui::shadowStyle;
        style.corner = corner;
        style.shadowChar = ch;
        style.setSize(w, d);
        result.area = tui::shadowArea(box, style);
        tui::drawShadow(box, style);
    });
    const CellView v = videoCells(tm);
    for (int y = 1; y <= 25; ++y)
        for (int x = 1; x <= 80; ++x) {
            result.cells.push_back(v.attrAt(x, y) == 0x07);
            if (v.charAt(x, y) != (ch == ' ' ? '.' : (v.attrAt(x, y) == 0x07 ? ch : '.')))
                result.charactersKept = false;
        }
    return result;
}

void expectShaded(const Shaded& s, const std::vector<Rect>& strips) {
    for (int y = 1; y <= 25; ++y)
        for (int x = 1; x <= 80; ++x) {
            bool expected = false;
            for (const Rect& r : strips)
                expected = expected || r.has(x, y);
            ASSERT_EQ(s.cells[static_cast<size_t>((y - 1) * 80 + x - 1)], expected)
                << "column " << x << " row " << y;
        }
}

}  // namespace

TEST(Shadows, EachCornerShadesTwoStrips) {
    struct Case {
        uint8_t corner;
        Rect area;
        std::vector<Rect> strips;
    };
    const Case cases[] = {
        {0, {8, 4, 30, 15}, {{8, 4, 9, 14}, {10, 4, 28, 4}}},
        {1, {10, 4, 32, 15}, {{12, 4, 32, 4}, {31, 5, 32, 14}}},
        {2, {8, 5, 30, 16}, {{8, 6, 9, 16}, {10, 16, 28, 16}}},
        {3, {10, 5, 32, 16}, {{12, 16, 32, 16}, {31, 6, 32, 15}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.corner));
        const Shaded s = shadeBox({10, 5, 30, 15}, c.corner, 2, 1);
        expectRect(s.area, c.area.x1, c.area.y1, c.area.x2, c.area.y2);
        expectShaded(s, c.strips);
        EXPECT_TRUE(s.charactersKept);
    }
}

TEST(Shadows, DefaultsFallBelowRightInAttributeSeven) {
    TestMachine tm;
    tm.run([] {
        startToolkit();
        const tui::ShadowStyle& s = *tui::shadowStyle;
        EXPECT_EQ(s.corner, 3);
        EXPECT_EQ(s.shadowAttr, 7);
        EXPECT_EQ(s.shadowChar, ' ');
        EXPECT_EQ(s.shadowWidth, 2);
        EXPECT_EQ(s.shadowDepth, 1);
    });
}

TEST(Shadows, ASizeOfNothingDrawsNothing) {
    for (uint8_t corner = 0; corner < 4; ++corner) {
        SCOPED_TRACE(static_cast<int>(corner));
        const Shaded s = shadeBox({10, 5, 30, 15}, corner, 0, 0);
        expectRect(s.area, 10, 5, 30, 15);
        expectShaded(s, {});
    }
}

TEST(Shadows, AShadowCharacterFillsTheStrips) {
    const Shaded s = shadeBox({10, 5, 30, 15}, 3, 2, 1, '\xB1');
    expectShaded(s, {{12, 16, 32, 16}, {31, 6, 32, 15}});
    EXPECT_TRUE(s.charactersKept);  // the fixture checks the strips hold the character
}

TEST(Shadows, AShadowAtTheDisplaysEdgeStaysOnTheDisplay) {
    struct Case {
        const char* what;
        tui::CellRect box;
        uint8_t corner, w, d;
        Rect area;
        std::vector<Rect> strips;
    };
    const Case cases[] = {
        {"below right of a box in the corner", {70, 20, 80, 25}, 3, 2, 1, {70, 20, 80, 25}, {}},
        {"above left of a box in the corner", {1, 1, 10, 3}, 0, 2, 1, {1, 1, 10, 3}, {}},
        {"deeper than the rows above the box", {5, 1, 20, 2}, 0, 2, 3, {3, 1, 20, 2}, {}},
        {"cut at the right edge",
         {70, 5, 79, 10},
         3,
         3,
         1,
         {70, 5, 80, 11},
         {{73, 11, 80, 11}, {80, 6, 80, 10}}},
        {"cut at the bottom",
         {10, 20, 30, 24},
         2,
         2,
         3,
         {8, 20, 30, 25},
         {{8, 23, 9, 25}, {10, 25, 28, 25}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Shaded s = shadeBox(c.box, c.corner, c.w, c.d);
        expectRect(s.area, c.area.x1, c.area.y1, c.area.x2, c.area.y2);
        expectShaded(s, c.strips);
    }
}
