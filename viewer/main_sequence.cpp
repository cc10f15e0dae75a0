#include <cstdint>

#include "runtime/console.h"
#include "runtime/program.h"
#include "runtime/system.h"
#include "tui/screen/screen.h"
#include "viewer/blinking.h"
#include "viewer/closing_screen.h"
#include "viewer/credit_line.h"
#include "viewer/crunched_screen.h"
#include "viewer/document_view.h"
#include "viewer/docview.h"
#include "viewer/fades.h"
#include "viewer/module_startup.h"
#include "viewer/palette_fader.h"

namespace viewer {

namespace {
constexpr const char* documentFileName = "CREWMRPH.DOC";
constexpr uint8_t blue = 1, black = 0;
constexpr uint16_t colourTextSegment = 0xB800;
}  // namespace

void runDocview() {
    rt::runtimeStart();
    startModules();
    savePalette();
    fadeOut();

    rt::clrScr();
    setBlinking(false);
    rt::textBackground(blue);
    viewDocument(documentFileName);
    fadeOut();

    rt::textBackground(black);
    rt::clrScr();
    setBlinking(true);
    // Into colour text memory on every display: an adapter without memory there loses it.
    decodeCrunchedScreen(closingScreen, colourTextSegment, 0, closingScreenSize);
    fadeIn();

    rt::readKey();
    tui::screen->cursorOn();
    rt::gotoXY(1, 23);
    writeCreditLine();
    rt::halt(0);
}

}  // namespace viewer
