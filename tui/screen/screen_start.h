#pragma once

namespace tui {

// The screen module's start-up, after displayInfo and the mouse: the display screen, and the
// default scroll-bar characters and shadow style, all on the run-time heap for the rest of the
// program. The module has no shutdown step.
void startScreen();

}  // namespace tui
