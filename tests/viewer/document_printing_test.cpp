#include "viewer/document_printing.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "machine/devices/printer.h"
#include "runtime/program.h"
#include "tests/support/temp_directory.h"
#include "tests/support/test_machine.h"
#include "viewer/document_loader.h"
#include "viewer/document_view.h"
#include "viewer/docview.h"
#include "viewer/module_startup.h"

namespace {

using testing_support::TestMachine;

// One printed page: the lines above the footer's rule, and the footer's page number text.
struct Page {
    std::vector<std::string> lines;
    std::string footer;
};

const std::string rule(80, '_');
const std::string footerStart =
    "MoRPHaXiS Docs - Coded by gLiMmErEd sHaDoWs" + std::string(21, ' ') + "Page: ";

// Splits what the printer received into pages, checking as it goes what every page has: each
// line ended by CR LF, the header, the footer and the form feed.
std::vector<Page> pagesOf(const std::string& bytes, const std::string& time = "12:00:00 p.m.") {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t end = bytes.find("\r\n", at);
        if (end == std::string::npos) {
            ADD_FAILURE() << "bytes after the last line end: " << bytes.substr(at);
            break;
        }
        lines.push_back(bytes.substr(at, end - at));
        at = end + 2;
    }
    std::vector<Page> pages;
    Page page;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == rule && i + 2 < lines.size() && lines[i + 2] == "\f" &&
            lines[i + 1].rfind(footerStart, 0) == 0) {
            page.footer = lines[i + 1].substr(footerStart.size());
            pages.push_back(page);
            page = Page{};
            i += 2;
            continue;
        }
        page.lines.push_back(lines[i]);
    }
    EXPECT_TRUE(page.lines.empty()) << "lines after the last footer";
    for (const Page& p : pages) {
        EXPECT_GE(p.lines.size(), 4u);
        if (p.lines.size() < 4)
            continue;
        EXPECT_EQ(p.lines[0], "");
        EXPECT_EQ(p.lines[1], "Crewmrph.Doc        " + std::string(9, ' ') + "December 22, 2026" +
                                  std::string(9, ' ') + std::string(20 - time.size(), ' ') + time);
        EXPECT_EQ(p.lines[2], rule);
        EXPECT_EQ(p.lines[3], "");
        for (size_t i = 4; i < p.lines.size(); ++i)
            EXPECT_TRUE(p.lines[i].size() == 76 || p.lines[i].empty()) << i << ": " << p.lines[i];
    }
    return pages;
}

// The document lines of a page (the lines between its header and its filling empty lines).
std::vector<std::string> documentLinesOf(const Page& p) {
    std::vector<std::string> out(p.lines.begin() + 4, p.lines.end());
    while (!out.empty() && out.back().empty())
        out.pop_back();
    return out;
}

size_t fillingLinesOf(const Page& p) {
    return p.lines.size() - 4 - documentLinesOf(p).size();
}

std::string numbered(int n) {
    std::string s;
    for (int i = 1; i <= n; ++i)
        s += "Line " + std::to_string(i) + "\r\n";
    return s;
}

std::string printedLine(const std::string& text) {
    return text + std::string(76 - text.size(), ' ');
}

// Prints a document of these bytes `times` times in one view and gives the printer's bytes.
std::string print(const std::string& document, int times = 1) {
    testing_support::TempDirectory dir;
    dir.write("CREWMRPH.DOC", document);
    auto config = testing_support::virtualConfig();
    config.currentDirectory = dir.path();
    TestMachine tm(config);
    EXPECT_EQ(tm.run([&] {
        rt::runtimeStart();
        viewer::startModules();
        viewer::documentName = "CREWMRPH.DOC";
        viewer::resetPrintCounters();
        viewer::loadDocument(viewer::documentName, viewer::documentLines);
        for (int i = 0; i < times; ++i)
            viewer::printDocument();
        viewer::documentLines.done();
    }),
              0);
    return machine::printerOutput(tm.machine());
}

TEST(DocumentPrinting, PagesOfDocumentsOfEveryLength) {
    struct Case {
        int lines;
        std::vector<size_t> documentLines;  // per page
        size_t lastFilling;
        std::vector<std::string> footers;
    };
    const Case cases[] = {
        {0, {0}, 54, {" 1"}},
        {1, {1}, 53, {" 1"}},
        {52, {52}, 2, {" 1"}},
        {53, {52, 1}, 54, {" 1", " 2"}},
        {105, {52, 53}, 2, {" 1", " 2"}},
        {106, {52, 53, 1}, 54, {" 1", " 2", " 3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        const std::vector<Page> pages = pagesOf(print(numbered(c.lines)));
        ASSERT_EQ(pages.size(), c.documentLines.size());
        int next = 1;
        for (size_t i = 0; i < pages.size(); ++i) {
            const std::vector<std::string> lines = documentLinesOf(pages[i]);
            EXPECT_EQ(lines.size(), c.documentLines[i]) << "page " << i + 1;
            for (const std::string& line : lines)
                EXPECT_EQ(line, printedLine("Line " + std::to_string(next++)));
            EXPECT_EQ(pages[i].footer, c.footers[i]);
            if (i + 1 < pages.size()) {
                EXPECT_EQ(fillingLinesOf(pages[i]), 0u);
            }
        }
        EXPECT_EQ(fillingLinesOf(pages.back()), c.lastFilling);
    }
}

TEST(DocumentPrinting, LongLinesAndControlCharacters) {
    const std::string l75(75, 'a');
    const std::string l76 = "b" + std::string(75, 'c');
    const std::string l255 = std::string(180, 'd') + std::string(75, 'e');
    const std::string controls = "tab\there bell\a escape\x1b form\f end";
    const std::vector<Page> pages =
        pagesOf(print(l75 + "\r\n" + l76 + "\r\n" + l255 + "\r\n" + controls + "\r\n"));
    ASSERT_EQ(pages.size(), 1u);
    const std::vector<std::string> lines = documentLinesOf(pages[0]);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], l75 + " ");
    // The cut marker, Ctrl+Z, reaches the printer with what follows it: the device is raw.
    EXPECT_EQ(lines[1], "\x1a" + std::string(75, 'c'));
    EXPECT_EQ(lines[2], "\x1a" + std::string(75, 'e'));
    EXPECT_EQ(lines[3], printedLine(controls));
}

TEST(DocumentPrinting, PageNumbersGoOnAcrossPrintoutsAndFrom100OnArePrintedWhole) {
    const std::vector<Page> twice = pagesOf(print(numbered(53), 2));
    ASSERT_EQ(twice.size(), 4u);
    EXPECT_EQ(twice[2].footer, " 3");
    EXPECT_EQ(twice[3].footer, " 4");
    EXPECT_EQ(documentLinesOf(twice[2]).size(), 52u);

    // 52 lines on the first page and 53 on each later one: page 100 starts with line 5300.
    const std::vector<Page> long_ = pagesOf(print(numbered(52 + 53 * 99)));
    ASSERT_EQ(long_.size(), 100u);
    EXPECT_EQ(long_[8].footer, " 9");
    EXPECT_EQ(long_[98].footer, "99");
    EXPECT_EQ(long_[99].footer, "100");
    EXPECT_EQ(documentLinesOf(long_[99]).size(), 53u);
}

// docview with a document of 60 lines, F7 pressed once the view waits, the screen taken just
// before and a while after it.
struct F7Run {
    int exitCode = -1;
    std::string printed;
    std::vector<uint8_t> before, after;  // rows 1 to 24: all but the clock's
    std::string screenText;              // every row, one after another
    std::array<uint32_t, 4> vectorsBefore{}, vectorsAfter{};
};

F7Run pressF7(const machine::PrinterConfig& printer) {
    constexpr uint64_t viewWaitsMs = 2 * 64 * 25;
    testing_support::TempDirectory dir;
    dir.write("CREWMRPH.DOC", numbered(60));
    auto config = testing_support::virtualConfig();
    config.currentDirectory = dir.path();
    config.printer = printer;
    TestMachine tm(config);
    F7Run run;
    const auto rows = [&tm] {
        const uint8_t* p = tm->at(0xB800, 0);
        return std::vector<uint8_t>(p, p + 24 * 160);
    };
    const auto vectors = [&tm] {
        std::array<uint32_t, 4> v{};
        const uint8_t numbers[] = {0x00, 0x1B, 0x23, 0x24};
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = tm->peek32(numbers[i] * 4u);
        return v;
    };
    run.vectorsBefore = vectors();
    tm->addSyncHook([&] {
        const uint64_t ms = tm->clock().elapsedUs() / 1000;
        if (run.before.empty() && ms >= viewWaitsMs + 100)
            run.before = rows();
        if (run.after.empty() && ms >= viewWaitsMs + 400)
            run.after = rows();
    });
    tm.script()
        .keyAt(viewWaitsMs + 200, 0, 0x41)  // F7
        .keyAt(viewWaitsMs + 500, 27, 0x01)
        .keyAt(viewWaitsMs + 500 + 2 * 64 * 25 + 500, ' ', 0x39);
    run.exitCode = tm.run([] { viewer::runDocview(); });
    run.printed = machine::printerOutput(tm.machine());
    const uint8_t* p = tm->at(0xB800, 0);
    for (int i = 0; i < 80 * 25; ++i)
        run.screenText += static_cast<char>(p[2 * i]);
    run.vectorsAfter = vectors();
    return run;
}

TEST(PrintKey, F7PrintsWhenThePrinterIsReadyAndLeavesTheScreenAsItWas) {
    const F7Run run = pressF7({});
    EXPECT_EQ(run.exitCode, 0);
    // Printed 3.3 s after the machine started at noon.
    const std::vector<Page> pages = pagesOf(run.printed, "12:00:03 p.m.");
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(documentLinesOf(pages[1]).back(), printedLine("Line 60"));
    ASSERT_FALSE(run.before.empty());
    EXPECT_EQ(run.after, run.before);
}

TEST(PrintKey, APrinterThatIsNotReadyMakesF7DoNothing) {
    for (const auto state : {machine::PrinterState::OffLine, machine::PrinterState::OutOfPaper,
                             machine::PrinterState::Error}) {
        SCOPED_TRACE(static_cast<int>(state));
        machine::PrinterConfig printer;
        printer.state = state;
        const F7Run run = pressF7(printer);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.printed, "");
        EXPECT_EQ(run.after, run.before);
    }
}

TEST(PrintKey, AFaultWhilePrintingEndsTheProgramWithTheRunTimesReport) {
    struct Case {
        const char* what;
        machine::PrinterConfig printer;
        int exitCode;
        size_t printedBytes;
    };
    machine::PrinterConfig paper, fault, busy;
    paper.paperRunsOutAfter = 500;
    fault.errorAfter = 700;
    // A busy printer passes the ready test (busy is not looked at), then times out.
    busy.state = machine::PrinterState::Busy;
    const Case cases[] = {
        {"out of paper", paper, 159, 500},
        {"write fault", fault, 160, 700},
        {"busy", busy, 152, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const F7Run run = pressF7(c.printer);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.printed.size(), c.printedBytes);
        EXPECT_NE(run.screenText.find("Runtime error " + std::to_string(c.exitCode) + " at "),
                  std::string::npos);
        EXPECT_EQ(run.vectorsAfter, run.vectorsBefore);
    }
}

}  // namespace
