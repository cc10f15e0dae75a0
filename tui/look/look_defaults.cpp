#include "tui/look/look_defaults.h"

#include "runtime/heap.h"
#include "tui/look/display_info.h"

namespace tui {

LookDefaults* lookDefaults = nullptr;

namespace {
constexpr uint8_t redBorder = 0x4C;  // light red on red
constexpr uint8_t redBody = 0x4F;    // white on red
constexpr uint8_t redTitle = 0x4E;   // yellow on red
constexpr uint8_t redIcon = 0x43;    // cyan on red
constexpr uint8_t inverse = 0x70;    // black on light grey: readable on every monochrome screen
}  // namespace

void LookDefaults::init() {
    const bool colour = displayInfo->isColourDisplay();
    borderAttr = colour ? redBorder : inverse;
    bodyAttr = colour ? redBody : inverse;
    titleAttr = colour ? redTitle : inverse;
    iconAttr = colour ? redIcon : inverse;
    moveKey = keyCtrlF5;
    finishKey = keyF10;
    escapeKey = keyEsc;
}

void startLookDefaults() {
    lookDefaults = rt::make<LookDefaults>();
    lookDefaults->init();
}

}  // namespace tui
