#pragma once
#include "tui/input/input_codes.h"

namespace viewer {

// The view's key hook: F7 prints the document when the printer is ready, and does nothing
// otherwise. The code goes on unchanged.
void printKeyHook(tui::InputCode& code);

// The printer on the first parallel port reports neither a time-out, nor an I/O error, nor
// an empty paper tray (BIOS 17h status AND 29h is 0). Busy and selected are not looked at.
bool printerReady();

}  // namespace viewer
