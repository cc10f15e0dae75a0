#pragma once
#include <cstdint>

#include "headless/headless_host.h"
#include "runtime/program.h"
#include "tui/input/case_converter.h"
#include "tui/input/key_input.h"
#include "tui/input/mouse.h"
#include "tui/look/display_info.h"
#include "tui/look/look_defaults.h"
#include "tui/screen/screen_start.h"

namespace testing_support {

// The program's start-up as far as windows and browsers need it, in the program's order.
inline void startWindowToolkit() {
    rt::runtimeStart();
    tui::startDisplayInfo();
    tui::startLookDefaults();
    tui::startCaseConverter();
    tui::startMouse();
    tui::startKeyInput();
    tui::startScreen();
}

// Scan codes of the keys the windows and the browser know.
namespace scan {
constexpr uint8_t esc = 0x01, enter = 0x1C;
constexpr uint8_t f7 = 0x41, f10 = 0x44, ctrlF5 = 0x62;
constexpr uint8_t home = 0x47, up = 0x48, pgUp = 0x49, left = 0x4B, right = 0x4D, end = 0x4F,
                  down = 0x50, pgDn = 0x51, ctrlPgDn = 0x76, ctrlPgUp = 0x84;
}  // namespace scan

// A left click on a 1-based cell: the pointer goes there, the button goes down and comes up
// within the key input's click wait.
inline machine::InputScript& clickAt(machine::InputScript& s, uint64_t afterMs, int column,
                                     int row) {
    return s.mouseMove(afterMs, static_cast<uint8_t>(column - 1), static_cast<uint8_t>(row - 1))
        .mouseButtons(10, 1)
        .mouseButtons(30, 0);
}

}  // namespace testing_support
