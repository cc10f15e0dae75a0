#pragma once
#include <cstdint>

#include "runtime/short_string.h"

namespace viewer {

// Pages printed since the document view started; the next printout's pages go on counting.
extern int16_t pageNumber;
// The lines of the current page as printing counts them: 4 after a header, 57 fills a page.
extern int16_t lineOnPage;

// Both counters to 0, as each document view starts.
void resetPrintCounters();

// The whole document in pages on the printer: each with a header (file name, date, time), the
// document's lines in 76 columns, and a footer with the page number and a form feed. Errors
// of the printer end the program with the run-time's report.
void printDocument();
void printPageHeader();
void printPageFooter();
// One document line, after a new page when the current one is full.
void printLine(const rt::ShortString& text);

}  // namespace viewer
