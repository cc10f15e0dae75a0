#include "viewer/document_view.h"

#include "runtime/console.h"
#include "tui/input/key_input.h"
#include "tui/list/string_list_browser.h"
#include "tui/look/display_info.h"
#include "tui/screen/screen.h"
#include "tui/screen/shadow_style.h"
#include "tui/window/scroll_window.h"
#include "viewer/document_loader.h"
#include "viewer/fades.h"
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
    resetStatusClock();
    tui::keyInput->setIdleHook(statusClock);
    tui::keyInput->setFastRepeat();
    tui::shadowStyle->setSize(0, 0);
    drawViewerScreen(name);
    loadDocument(name, documentLines);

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
