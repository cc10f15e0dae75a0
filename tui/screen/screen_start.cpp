#include "tui/screen/screen_start.h"

#include "runtime/heap.h"
#include "tui/screen/retrace_wait.h"
#include "tui/screen/screen.h"
#include "tui/screen/scroll_bar_chars.h"
#include "tui/screen/shadow_style.h"

namespace tui {

void startScreen() {
    snowCheck = false;
    resetSavedConsoleCursor();
    screen = rt::make<Screen>();
    screen->create();
    screen->open(0, 0, 0);
    scrollBarChars = rt::make<ScrollBarChars>();
    scrollBarChars->create();
    shadowStyle = rt::make<ShadowStyle>();
    shadowStyle->create();
}

}  // namespace tui
