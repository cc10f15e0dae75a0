#pragma once
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "machine/core/config.h"
#include "runtime/program.h"
#include "tests/support/test_machine.h"
#include "tui/input/mouse.h"
#include "tui/look/display_info.h"
#include "tui/screen/screen.h"
#include "tui/screen/screen_start.h"

namespace testing_support {

using testing_support::TestMachine;

// The program's start-up as far as the screen module needs it.
inline void startToolkit() {
    rt::runtimeStart();
    tui::startDisplayInfo();
    tui::startMouse();
    tui::startScreen();
}

inline machine::MachineConfig configFor(machine::Adapter adapter, uint8_t mode = 3,
                                        uint8_t rows = 25) {
    auto c = testing_support::virtualConfig();
    c.adapter = adapter;
    c.startMode = mode;
    c.textRows = rows;
    return c;
}

// Runs the writes after the start-up on a display cleared to dots in attribute 07h, so that a
// test sees every cell they touched.
template <class F>
void runOnDottedDisplay(TestMachine& tm, F&& writes) {
    tm.run([&] {
        startToolkit();
        tui::screen->clearScreen(0x07, '.');
        writes();
    });
}

// Checks the four values of a cell rectangle (a window or an area) at once.
inline void expectRect(const tui::CellRect& r, int x1, int y1, int x2, int y2) {
    EXPECT_EQ(r.x1, x1);
    EXPECT_EQ(r.y1, y1);
    EXPECT_EQ(r.x2, x2);
    EXPECT_EQ(r.y2, y2);
}

// Cells of a memory laid out as text cells, `width` to a row.
struct CellView {
    const uint8_t* base;
    int width;

    char charAt(int x, int y) const { return static_cast<char>(base[offset(x, y)]); }
    uint8_t attrAt(int x, int y) const { return base[offset(x, y) + 1]; }
    // n characters of row y from column x, running on into the next rows.
    std::string text(int x, int y, int n) const {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += static_cast<char>(base[offset(x, y) + 2 * i]);
        return s;
    }
    size_t offset(int x, int y) const { return static_cast<size_t>(2 * (width * (y - 1) + x - 1)); }
};

inline CellView videoCells(TestMachine& tm, uint16_t segment = 0xB800) {
    return {tm->at(segment, 0), 80};
}

inline CellView cellsOf(const tui::Screen& s) {
    return {s.cells(), s.width()};
}

// Fills the first 80 x rows cells of text memory with a pattern that tells every cell apart.
inline void fillPattern(TestMachine& tm, int rows = 25, uint16_t segment = 0xB800) {
    uint8_t* p = tm->at(segment, 0);
    for (int i = 0; i < 80 * rows; ++i) {
        p[2 * i] = static_cast<uint8_t>('A' + i % 26);
        p[2 * i + 1] = static_cast<uint8_t>(1 + i % 127);
    }
}

// Whether a row of text memory holds the text anywhere.
inline bool displayShows(TestMachine& tm, const std::string& text, int rows = 25) {
    const CellView v = videoCells(tm);
    for (int y = 1; y <= rows; ++y)
        if (v.text(1, y, 80).find(text) != std::string::npos)
            return true;
    return false;
}

}  // namespace testing_support
