#pragma once

namespace tui {

// When true, every cell access of the primitives waits for the display retrace first, so that
// adapters which show snow when their memory is touched during display stay clean. Nothing in
// the programs switches it on; it costs a port loop per cell.
extern bool snowCheck;

// Waits until the display is not drawing (vertical retrace, or the start of a horizontal
// retrace). The caller makes the cell access right after it and then calls retraceAccessDone.
void waitForRetrace();
// Ends the critical stretch that waitForRetrace began.
void retraceAccessDone();

}  // namespace tui
