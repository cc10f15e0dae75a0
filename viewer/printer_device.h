#pragma once
#include "runtime/text_file.h"

namespace viewer {

// The printer on the first parallel port, open for writing as a text file from the program's
// start to its end, in raw mode so that every byte of a line reaches the printer unchanged
// (a cut marker, Ctrl+Z, would end the text in cooked mode). Made on the run-time heap by
// openPrinterDevice, as the toolkit's globals are, so each program starts with a file of its own.
extern rt::TextFile* printerDevice;

// Makes and opens LPT1 and switches it to raw mode. Errors of DOS end the program with the
// run-time's report.
void openPrinterDevice();

}  // namespace viewer
