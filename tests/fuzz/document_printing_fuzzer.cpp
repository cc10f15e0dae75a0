// docview's printing (viewer/document_printing, through the F7 key hook) on any document and
// any run of keys, against a page layout written anew from the rules the code and its tests
// give. The printer on the virtual PC writes into a file, which must hold exactly the model's
// bytes: each printout in pages of a header (an empty line; the file name, the date and the
// time in fields of 20, 35 and 20 columns; a rule of 80 underscores; an empty line), the
// document's lines in 76 columns (a shorter one padded with spaces, a longer one cut to its
// last 75 with a Ctrl+Z in front), empty lines that fill the last page, and a footer (the rule,
// the credit and the page number, a form feed), every line ended by CR LF; the first page of a
// printout holds 52 lines, each later one 53; page numbers go on from one printout to the next.
// A printer that is not ready prints nothing; a busy one ends the program with run-time
// error 152.
//
// The fuzzer's bytes: the keys (the low two bits: one to four presses, each F7 or another key
// by the bits above) and the printer's state; then the document. One PC serves every run.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "headless/headless_host.h"
#include "machine/core/machine.h"
#include "machine/devices/printer.h"
#include "runtime/program.h"
#include "tests/fuzz/document_lines.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/scratch_directory.h"
#include "tests/support/test_machine.h"
#include "tui/input/input_codes.h"
#include "viewer/document_loader.h"
#include "viewer/document_printing.h"
#include "viewer/document_view.h"
#include "viewer/module_startup.h"
#include "viewer/print_key.h"

namespace {

using machine::PrinterState;

constexpr const char* printout = "LPT1.PRN";

struct Bench {
    fuzz::ScratchDirectory dir;
    machine::HeadlessHost host;
    machine::Machine pc;

    Bench() : pc(configFor(dir), host) {}

    static machine::MachineConfig configFor(const fuzz::ScratchDirectory& dir) {
        machine::MachineConfig c = testing_support::virtualConfig();
        c.currentDirectory = dir.path();
        c.memoryLimit = 1024 * 1024;
        c.printer.target = dir.file(printout);
        return c;
    }
};

Bench& bench() {
    static Bench b;
    return b;
}

// What DOS does when a program ends and this PC does not, since it runs one program in its
// life: the handles the program left open closed, so that the next run finds them free
// (docview keeps the printer open to its end; a run-time error leaves any file open).
void closeHandlesLeftOpen(machine::Machine& pc) {
    for (uint16_t handle = 5; handle < 20; ++handle)
        testing_support::callInterrupt(pc, 0x21, 0x3E00, handle);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ---- the page layout ----------------------------------------------------------------------

std::string field(std::string_view text, size_t width, char align) {
    if (text.size() >= width)
        return std::string(text.substr(0, width));
    const size_t room = width - text.size();
    const size_t left = align == 'L' ? 0 : align == 'R' ? room : room / 2;
    return std::string(left, ' ') + std::string(text) + std::string(room - left, ' ');
}

std::string dateText(const machine::DateTime& t) {
    static constexpr const char* months[12] = {"January",   "February", "March",    "April",
                                               "May",       "June",     "July",     "August",
                                               "September", "October",  "November", "December"};
    return std::string(months[t.month - 1]) + " " + std::to_string(t.day) + ", " +
           std::to_string(t.year);
}

// A 12-hour clock: 12 for the hours 0 and 12, two digits for the minutes and seconds.
std::string timeText(const machine::DateTime& t) {
    const int hour = t.hour % 12 == 0 ? 12 : t.hour % 12;
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d:%02d %s", hour, t.minute, t.second,
                  t.hour < 12 ? "a.m." : "p.m.");
    return text;
}

class Printout {
  public:
    explicit Printout(const machine::DateTime& now) : now_(now) {}

    // One press of F7: the whole document from a new page.
    void print(const std::vector<std::string>& lines) {
        header();
        size_t onPage = 0, room = 52;
        for (const std::string& line : lines) {
            if (onPage == room) {
                footer();
                header();
                onPage = 0;
                room = 53;
            }
            add(fitted(line));
            ++onPage;
        }
        // The last page filled with empty lines: to 54 lines on a printout's first page, 55 on
        // a later one.
        for (size_t i = onPage; i < room + 2; ++i)
            add("");
        footer();
    }

    const std::string& bytes() const { return bytes_; }

  private:
    void add(std::string_view line) {
        bytes_ += line;
        bytes_ += "\r\n";
    }
    void header() {
        ++page_;
        add("");
        add(field("Crewmrph.Doc", 20, 'L') + field(dateText(now_), 35, 'C') +
            field(timeText(now_), 20, 'R'));
        add(std::string(80, '_'));
        add("");
    }
    void footer() {
        add(std::string(80, '_'));
        const std::string number = std::to_string(page_);
        add("MoRPHaXiS Docs - Coded by gLiMmErEd sHaDoWs" + std::string(21, ' ') +
            "Page: " + (number.size() < 2 ? " " + number : number));
        add("\f");
    }
    static std::string fitted(const std::string& line) {
        if (line.size() < 76)
            return line + std::string(76 - line.size(), ' ');
        return "\x1A" + line.substr(line.size() - 75);
    }

    machine::DateTime now_;
    int page_ = 0;
    std::string bytes_;
};

// ---- the run ------------------------------------------------------------------------------

PrinterState stateOf(uint8_t bits) {
    static constexpr PrinterState states[8] = {
        PrinterState::Ready,   PrinterState::Ready,      PrinterState::Ready, PrinterState::Ready,
        PrinterState::OffLine, PrinterState::OutOfPaper, PrinterState::Error, PrinterState::Busy,
    };
    return states[bits & 7];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Bytes in(data, size);
    const uint8_t keys = in.byte();
    const PrinterState state = stateOf(in.byte());
    const std::string document(in.rest());

    std::vector<tui::InputCode> presses;
    for (int i = 0; i <= (keys & 3); ++i)
        presses.push_back((keys >> (2 + i)) & 1 ? tui::keyF7 : tui::keyDown);

    Bench& b = bench();
    b.dir.write("CREWMRPH.DOC", document);
    b.dir.write(printout, "");
    b.pc.printer().setState(state);
    const machine::DateTime now = b.pc.clock().now();
    const int exitCode = b.pc.run([&] {
        rt::runtimeStart();
        viewer::startModules();
        viewer::documentName = "CREWMRPH.DOC";
        viewer::resetPrintCounters();
        viewer::loadDocument(viewer::documentName, viewer::documentLines);
        for (tui::InputCode code : presses)
            viewer::printKeyHook(code);
        viewer::documentLines.done();
    });
    closeHandlesLeftOpen(b.pc);
    const std::string printed = readFile(b.dir.file(printout));

    size_t f7 = 0;
    for (tui::InputCode code : presses)
        f7 += code == tui::keyF7;
    Printout expected(now);
    if (state == PrinterState::Ready) {
        const std::vector<std::string> lines = fuzz::documentLines(document);
        for (size_t i = 0; i < f7; ++i)
            expected.print(lines);
    }
    const int expectedExit = state == PrinterState::Busy && f7 > 0 ? 152 : 0;
    if (exitCode != expectedExit)
        fuzz::fail("exit code %d, not %d", exitCode, expectedExit);
    if (printed != expected.bytes()) {
        size_t at = 0;
        while (at < printed.size() && at < expected.bytes().size() &&
               printed[at] == expected.bytes()[at])
            ++at;
        fuzz::fail("the printer took %zu bytes, the layout has %zu; they part at byte %zu",
                   printed.size(), expected.bytes().size(), at);
    }
    return 0;
}
