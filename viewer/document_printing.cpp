#include "viewer/document_printing.h"

#include "tui/list/string_list.h"
#include "tui/screen/replicate.h"
#include "tui/text/date_time.h"
#include "tui/text/string_utils.h"
#include "viewer/document_view.h"
#include "viewer/printer_device.h"

namespace viewer {

int16_t pageNumber = 0;
int16_t lineOnPage = 0;

namespace {

constexpr uint8_t nameWidth = 20, dateWidth = 35, timeWidth = 20;
constexpr uint8_t ruleWidth = 80;
constexpr uint8_t lineWidth = 76;
constexpr uint8_t pageNumberWidth = 2;
constexpr int16_t linesAfterHeader = 4;
constexpr int16_t pageFullAt = 57;
constexpr char formFeed = 12;
constexpr const char* footerText = "MoRPHaXiS Docs - Coded by gLiMmErEd sHaDoWs";
constexpr uint8_t footerGap = 21;

void print(const rt::ShortString& line) {
    printerDevice->writeLn(line);
}

// "Crewmrph.Doc" for CREWMRPH.DOC.
rt::ShortString printedFileName() {
    return tui::properCase(tui::extractBaseName(documentName)) + "." +
           tui::properCase(tui::extractExtension(documentName));
}

// Two columns, right-aligned; a number of three digits or more is printed whole, not cut to
// its first two.
rt::ShortString printedPageNumber() {
    const rt::ShortString digits = tui::intToText(pageNumber);
    return digits.length() > pageNumberWidth ? digits
                                             : tui::justifyRight(digits, pageNumberWidth, ' ');
}

}  // namespace

void resetPrintCounters() {
    pageNumber = 0;
    lineOnPage = 0;
}

void printPageHeader() {
    ++pageNumber;
    print("");
    print(tui::justifyLeft(printedFileName(), nameWidth, ' ') +
          tui::justifyCentre(tui::dateText(tui::todayJulian(), true, false), dateWidth, ' ') +
          tui::justifyRight(tui::currentTimeText(), timeWidth, ' '));
    print(tui::replicate(ruleWidth, '_'));
    print("");
    lineOnPage = linesAfterHeader;
}

void printPageFooter() {
    print(tui::replicate(ruleWidth, '_'));
    print(rt::ShortString(footerText) + tui::replicate(footerGap, ' ') +
          "Page: " + printedPageNumber());
    print(rt::ShortString(1, formFeed));
}

void printLine(const rt::ShortString& text) {
    ++lineOnPage;
    if (lineOnPage == pageFullAt) {
        printPageFooter();
        printPageHeader();  // the line printed next is not counted on the new page
    }
    print(tui::fitText('R', text, lineWidth));
}

void printDocument() {
    printPageHeader();
    // In list order, one step a line: looking every line up by its number walked the list
    // from an end each time, which for a long document took minutes.
    for (const tui::ListNode* node = documentLines.nodeAt(1); node != nullptr;
         node = tui::StringList::nodeNext(node))
        printLine(documentLines.nodeText(node, 0, 0));
    for (int16_t i = lineOnPage; i <= pageFullAt; ++i)
        print("");
    printPageFooter();
}

}  // namespace viewer
