#include <cstdint>

#include "runtime/console.h"
#include "runtime/program.h"
#include "runtime/system.h"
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

// The underline cursor, scan lines cell height - 3 to cell height - 2.
void showCursor() {
    rt::Registers r;
    r.ax = 0x1130;
    rt::intr(0x10, r);
    const uint8_t height = r.cl() != 0 ? r.cl() : 16;
    r = {};
    r.setAh(0x01);
    r.setCh(static_cast<uint8_t>(height - 3));
    r.setCl(static_cast<uint8_t>(height - 2));
    rt::intr(0x10, r);
}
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
    decodeCrunchedScreen(closingScreen, rt::realPtr(colourTextSegment, 0), closingScreenSize);
    fadeIn();

    rt::readKey();
    showCursor();
    rt::gotoXY(1, 23);
    writeCreditLine();
    rt::halt(0);
}

}  // namespace viewer
