#include "viewer/document_view.h"

#include "runtime/console.h"
#include "runtime/heap.h"
#include "tui/input/key_input.h"
#include "tui/list/string_list_browser.h"
#include "tui/look/display_info.h"
#include "tui/screen/screen.h"
#include "tui/screen/shadow_style.h"
#include "tui/window/scroll_window.h"
#include "viewer/document_loader.h"
#include "viewer/document_printing.h"
#include "viewer/fades.h"
#include "viewer/print_key.h"
#include "viewer/status_clock.h"
#include "viewer/viewer_layout.h"

namespace viewer {

rt::ShortString documentName;
tui::StringList documentLines;

namespace {

constexpr const char* titlePrefix = "The MoRPHaXiS Doc Viewer - ";
constexpr const char* statusKeys = "F7 - Print    ESC - Quit";
constexpr uint8_t statusKeysColumn = 30;

// The browser's window covers rows 2 to 24 and may not move: its boundary is its own place.
void placeWindow(tui::ScrollWindow& window) {
    window.setBoundary(1, windowTop, screenColumns, windowBottom);
    window.setPosition(1, windowTop, screenColumns, windowBottom, singleLineFrame);
    if (tui::displayInfo->isColourDisplay())
        window.setColours(colourBorder, colourBody, colourTitle, colourIcons);
}

// A document too big for memory fills it to its last bytes: the loader stops at the first line
// that finds no room. The window would then find none for itself and the cells it covers, and
// the program would end with the window's error instead of showing what was loaded; so their
// room is kept free while the document loads.
class WindowRoom {
  public:
    static constexpr uint32_t size =
        sizeof(tui::ScrollWindow) + uint32_t{screenColumns} * (windowBottom - windowTop + 1) * 2;
    WindowRoom() : block_(rt::maxAvail() >= size ? rt::getMem(size) : nullptr) {}
    ~WindowRoom() {
        if (block_ != nullptr)
            rt::freeMem(block_, size);
    }
    WindowRoom(const WindowRoom&) = delete;
    WindowRoom& operator=(const WindowRoom&) = delete;

  private:
    void* block_;
};

void loadLeavingRoomForTheWindow(const rt::ShortString& name) {
    const WindowRoom room;
    loadDocument(name, documentLines);
}

}  // namespace

void drawViewerScreen(const rt::ShortString& name) {
    rt::clrScr();
    tui::screen->cursorOff();
    tui::screen->fillAttr(1, titleRow, screenColumns, titleRow, barColour());
    tui::screen->fillAttr(1, statusRow, screenColumns, statusRow, barColour());
    tui::screen->writeCentred(1, screenColumns, titleRow, barColour(),
                              rt::ShortString(titlePrefix) + name);
    tui::screen->writeAt(statusKeysColumn, statusRow, barColour(), statusKeys);
}

void viewDocument(const rt::ShortString& name) {
    if (name.empty() || !fileExists(name))
        return;
    documentName = name;
    resetPrintCounters();
    resetStatusClock();
    tui::keyInput->setIdleHook(statusClock);
    tui::keyInput->setFastRepeat();
    tui::shadowStyle->setSize(0, 0);
    drawViewerScreen(name);
    loadLeavingRoomForTheWindow(name);
    tui::keyInput->setKeyHook(printKeyHook);

    tui::StringListBrowser browser;
    browser.init();
    placeWindow(*browser.window);
    browser.assignList(documentLines);
    fadeIn();
    browser.Go();
    browser.done();

    tui::keyInput->setIdleHook(tui::noIdleHook);
    tui::keyInput->setKeyHook(tui::noKeyHook);
    documentLines.done();
}

}  // namespace viewer
