#include "tui/screen/screen_start.h"

#include <new>

#include "runtime/heap.h"
#include "tui/screen/retrace_wait.h"
#include "tui/screen/screen.h"
#include "tui/screen/scroll_bar_chars.h"
#include "tui/screen/shadow_style.h"

namespace tui {

namespace {

template <class T>
T* onHeap() {
    return new (rt::getMem(sizeof(T))) T;
}

}  // namespace

void startScreen() {
    snowCheck = false;
    resetSavedConsoleCursor();
    screen = onHeap<Screen>();
    screen->create();
    screen->open(0, 0, 0);
    scrollBarChars = onHeap<ScrollBarChars>();
    scrollBarChars->create();
    shadowStyle = onHeap<ShadowStyle>();
    shadowStyle->create();
}

}  // namespace tui
