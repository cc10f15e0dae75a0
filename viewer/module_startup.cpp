#include "viewer/module_startup.h"

#include "tui/input/case_converter.h"
#include "tui/input/key_input.h"
#include "tui/input/mouse.h"
#include "tui/look/display_info.h"
#include "tui/look/look_defaults.h"
#include "tui/screen/screen_start.h"
#include "tui/text/date_time.h"
#include "viewer/printer_device.h"

namespace viewer {

void startModules() {
    openPrinterDevice();
    tui::startDisplayInfo();
    tui::startLookDefaults();
    tui::startCaseConverter();
    tui::startMouse();
    tui::startKeyInput();
    tui::startDateNames();
    tui::startScreen();
}

}  // namespace viewer
