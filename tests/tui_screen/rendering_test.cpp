#include <gtest/gtest.h>

#include "frontend/frame.h"
#include "frontend/renderer.h"
#include "machine/video/palette.h"
#include "tests/frontend/emulated_terminal.h"
#include "tests/tui_screen/screen_fixture.h"

using namespace testing_support;

// What the user finally sees: a drawn box and the mouse driver's pointer, through the
// terminal renderer into an emulated terminal.
TEST(ScreenRendering, ABoxAndTheMousePointerReachTheTerminal) {
    auto config = testing_support::virtualConfig();
    config.mouse = machine::MouseKind::ThreeButtons;
    TestMachine tm(config);
    tm.run([&] {
        startToolkit();
        tui::screen->clearScreen(0x17, ' ');
        tui::screen->drawBox(10, 5, 30, 10, 0, 0, 0x1F, 0x1E, 0x17, 2, true, "Help");
        tm->mouse()->moveToCell(14, 7);
        tui::mouse->showCursor();
        tui::screen->writeAt(12, 8, 0x17, "under");  // covers the pointer's cell (15, 8)
    });
    testing_support::EmulatedTerminal terminal;
    frontend::Renderer renderer;
    terminal.feed(renderer.render(frontend::captureFrame(tm.machine().panel())));

    // 0-based cells in the terminal.
    EXPECT_EQ(terminal.text(9, 4, 21), U"╔═══════Help════════╗");
    EXPECT_EQ(terminal.text(9, 5, 21), U"║                   ║");
    EXPECT_EQ(terminal.text(9, 9, 21), U"╚═══════════════════╝");
    EXPECT_EQ(terminal.text(11, 7, 5), U"under");
    EXPECT_EQ(terminal.fg(9, 4), machine::textColour(tm.machine(), 0x0F));
    EXPECT_EQ(terminal.fg(17, 4), machine::textColour(tm.machine(), 0x0E));

    // The pointer inverts the colours of its cell, over the text that is there now.
    EXPECT_EQ(terminal.bg(13, 7), machine::textColour(tm.machine(), 0x01));
    EXPECT_EQ(terminal.bg(14, 7), machine::textColour(tm.machine(), 0x06));
    EXPECT_EQ(terminal.fg(14, 7), machine::textColour(tm.machine(), 0x00));
    EXPECT_EQ(terminal.ch(14, 7), U'e');
}
