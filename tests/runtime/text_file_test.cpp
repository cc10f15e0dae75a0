#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <vector>

#include "machine/devices/printer.h"
#include "runtime/console.h"
#include "runtime/program.h"
#include "runtime/run_error.h"
#include "runtime/system.h"
#include "runtime/text_file.h"
#include "tests/runtime/screen_text.h"
#include "tests/support/temp_directory.h"
#include "tests/support/test_machine.h"

using testing_support::TempDirectory;
using testing_support::TestMachine;

namespace {

class TextFiles : public ::testing::Test {
  protected:
    TextFiles() : tm_(configFor(dir_)) {}

    static machine::MachineConfig configFor(const TempDirectory& dir) {
        auto config = testing_support::virtualConfig();
        config.currentDirectory = dir.path();
        return config;
    }

    // Reads the named file the way the document loader does: eof, then readLn, until eof.
    std::vector<std::string> readLines(const char* name, int* exitCode = nullptr) {
        std::vector<std::string> lines;
        const int code = tm_.run([&] {
            rt::runtimeStart();
            rt::TextFile f;
            f.assign(name);
            f.reset();
            rt::ShortString line;
            while (!f.eof()) {
                f.readLn(line);
                lines.emplace_back(line.view());
            }
            f.close();
        });
        if (exitCode != nullptr)
            *exitCode = code;
        return lines;
    }

    std::vector<std::string> linesOf(std::string_view bytes) {
        dir_.write("DOC.TXT", bytes);
        return readLines("DOC.TXT");
    }

    // Runs a program and gives its exit code and the first screen row.
    std::pair<int, std::string> runReporting(const std::function<void()>& program) {
        const int code = tm_.run([&] {
            rt::runtimeStart();
            rt::clrScr();  // the report of an earlier run goes
            program();
        });
        return {code, testing_support::rowText(tm_, 1)};
    }

    TempDirectory dir_;
    TestMachine tm_;
};

using Lines = std::vector<std::string>;

TEST_F(TextFiles, LinesFollowTheLineRules) {
    struct Case {
        const char* what;
        std::string bytes;
        Lines lines;
    };
    const std::string x300(300, 'x');
    const Case cases[] = {
        {"empty file", "", {}},
        {"Ctrl+Z first",
         "\x1a"
         "abc\r\n",
         {}},
        {"CR LF lines", "one\r\ntwo\r\n", {"one", "two"}},
        {"no final line end", "one\r\ntwo", {"one", "two"}},
        {"CR alone ends a line", "one\rtwo\r", {"one", "two"}},
        {"only a line end", "\r\n", {""}},
        {"second LF stays", "a\r\n\nb\r\n", {"a", "\nb"}},
        {"lone LF stays", "a\nb\r\n", {"a\nb"}},
        {"CR CR", "a\r\rb\r\n", {"a", "", "b"}},
        {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
        {"Ctrl+Z mid-line",
         "ab\x1a"
         "cd\r\nef\r\n",
         {"ab"}},
        {"Ctrl+Z after a line end",
         "ab\r\n\x1a"
         "cd\r\n",
         {"ab"}},
        {"300 characters", x300 + "\r\nnext\r\n", {std::string(255, 'x'), "next"}},
        {"255 characters", std::string(255, 'y') + "\r\n", {std::string(255, 'y')}},
        {"long line without end", x300, {std::string(255, 'x')}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(linesOf(c.bytes), c.lines) << c.what;
}

TEST_F(TextFiles, LineEndsAcrossTheBufferBoundary) {
    constexpr size_t block = 32768;
    struct Case {
        const char* what;
        std::string bytes;
        Lines lines;
    };
    const std::string filler(block - 1, 'f');  // the next byte is the last of the first block
    const Case cases[] = {
        {"CR last, LF first", filler + "\r\nnext", {std::string(255, 'f'), "next"}},
        {"CR last, then a line", filler + "\rnext", {std::string(255, 'f'), "next"}},
        {"CR last, nothing after", filler + "\r", {std::string(255, 'f')}},
        {"Ctrl+Z first in the second block",
         filler + "a\x1a"
                  "b",
         {std::string(255, 'f')}},
        {"short line across",
         std::string(block - 3, 'g') + "\r\nabcdef\r\n",
         {std::string(255, 'g'), "abcdef"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(linesOf(c.bytes), c.lines) << c.what;

    // A line that starts just before the boundary keeps all its characters.
    std::string lines = std::string(block - 10, 'h') + "\r\n" + "0123456789abcdef\r\n";
    EXPECT_EQ(linesOf(lines).at(1), "0123456789abcdef");
}

TEST_F(TextFiles, DosNamesFindHostFilesWhateverTheirCase) {
    dir_.write("crewmrph.doc", "lower\r\n");
    EXPECT_EQ(readLines("CREWMRPH.DOC"), Lines{"lower"});
    std::filesystem::create_directory(dir_.file("Docs"));
    dir_.write("Docs/Read.Me", "mixed\r\n");
    EXPECT_EQ(readLines("DOCS\\READ.ME"), Lines{"mixed"});
}

TEST_F(TextFiles, AMegabyteReadsQuicklyAndWhole) {
    std::string bytes;
    int count = 0;
    while (bytes.size() < 1'000'000) {
        bytes += "line " + std::to_string(count++) + " of the text that fills a megabyte\r\n";
    }
    dir_.write("BIG.TXT", bytes);
    const auto start = std::chrono::steady_clock::now();
    const Lines lines = readLines("BIG.TXT");
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(lines.size(), static_cast<size_t>(count));
    for (int i = 0; i < count; i += 997)
        EXPECT_EQ(lines[i], "line " + std::to_string(i) + " of the text that fills a megabyte");
    // Far more than a buffered reader needs even in a sanitized debug build.
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 2000);
}

TEST_F(TextFiles, WrittenTextComesBackByteForByte) {
    const std::string longText(40000, 'w');  // more than one buffer
    tm_.run([&] {
        rt::runtimeStart();
        rt::TextFile f;
        f.assign("OUT.TXT");
        f.rewrite();
        f.write("abc");
        f.writeLn("def");
        f.writeLn();
        f.writeLn(longText);
        f.write("\x1a");
        f.close();
    });
    EXPECT_EQ(dir_.read("OUT.TXT"), "abcdef\r\n\r\n" + longText + "\r\n\x1a");
    EXPECT_EQ(readLines("OUT.TXT"), (Lines{"abcdef", "", std::string(255, 'w')}));
}

TEST_F(TextFiles, RewriteTruncatesAnExistingFile) {
    dir_.write("OLD.TXT", "a long old content\r\n");
    tm_.run([&] {
        rt::runtimeStart();
        rt::TextFile f;
        f.assign("OLD.TXT");
        f.rewrite();
        f.writeLn("new");
        f.close();
    });
    EXPECT_EQ(dir_.read("OLD.TXT"), "new\r\n");
}

TEST_F(TextFiles, OperatingSystemErrorsEndTheProgramWithTheirNumber) {
    std::filesystem::create_directory(dir_.file("SUB"));
    struct Case {
        const char* what;
        const char* name;
        bool forWriting;
        int code;
    };
    const Case cases[] = {
        {"missing file", "MISSING.TXT", false, 2},
        {"missing directory", "NODIR\\FILE.TXT", false, 3},
        {"writing into a missing directory", "NODIR\\FILE.TXT", true, 3},
        {"a directory", "SUB", false, 5},
        {"a directory for writing", "SUB", true, 5},
    };
    for (const Case& c : cases) {
        bool returned = false;
        const auto [code, row] = runReporting([&] {
            rt::TextFile f;
            f.assign(c.name);
            if (c.forWriting) {
                f.rewrite();
            } else {
                f.reset();
            }
            returned = true;
        });
        EXPECT_EQ(code, c.code) << c.what;
        EXPECT_FALSE(returned) << c.what;
        const std::string prefix = "Runtime error " + std::to_string(c.code) + " at ";
        EXPECT_EQ(row.substr(0, prefix.size()), prefix) << c.what;
        // SSSS:OOOO.
        ASSERT_EQ(row.size(), prefix.size() + 10) << row;
        EXPECT_EQ(row[prefix.size() + 4], ':') << row;
        EXPECT_EQ(row.back(), '.') << row;
    }
}

TEST_F(TextFiles, MisusedFilesEndTheProgram) {
    dir_.write("IN.TXT", "x\r\n");
    struct Case {
        const char* what;
        void (*misuse)(rt::TextFile& in, rt::TextFile& out);
        int code;
    };
    const Case cases[] = {
        {"reading a closed file",
         [](rt::TextFile&, rt::TextFile&) {
             rt::TextFile never;
             rt::ShortString line;
             never.readLn(line);
         },
         rt::fileNotOpen},
        {"closing twice", [](rt::TextFile& in, rt::TextFile&) { in.close(), in.close(); },
         rt::fileNotOpen},
        {"writing a closed file",
         [](rt::TextFile&, rt::TextFile&) {
             rt::TextFile never;
             never.write("x");
         },
         rt::fileNotOpen},
        {"eof of a file open for writing",
         [](rt::TextFile&, rt::TextFile& out) { (void)out.eof(); }, rt::fileNotOpenForInput},
        {"reading a file open for writing",
         [](rt::TextFile&, rt::TextFile& out) {
             rt::ShortString line;
             out.readLn(line);
         },
         rt::fileNotOpenForInput},
        {"writing a file open for reading",
         [](rt::TextFile& in, rt::TextFile&) { in.writeLn("x"); }, rt::fileNotOpenForOutput},
    };
    for (const Case& c : cases) {
        const auto [code, row] = runReporting([&] {
            rt::TextFile in, out;
            in.assign("IN.TXT");
            in.reset();
            out.assign("OUT.TXT");
            out.rewrite();
            c.misuse(in, out);
        });
        EXPECT_EQ(code, c.code) << c.what;
        EXPECT_EQ(row.substr(0, 14), "Runtime error ") << c.what;
    }
}

TEST_F(TextFiles, WithChecksOffTheErrorWaitsForIoResult) {
    uint16_t first = 0, second = 0;
    bool ranOn = false;
    const int code = tm_.run([&] {
        rt::runtimeStart();
        rt::setIoChecks(false);
        rt::TextFile f;
        f.assign("MISSING.TXT");
        f.reset();
        rt::ShortString line("kept");
        f.readLn(line);  // skipped: an error waits
        EXPECT_TRUE(f.eof());
        first = rt::ioResult();
        second = rt::ioResult();
        f.readLn(line);  // now it is tried: the file is not open
        EXPECT_EQ(rt::ioResult(), rt::fileNotOpen);
        ranOn = true;
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(ranOn);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 0);
}

TEST_F(TextFiles, ThePrinterTakesEachLineAtOnceAndRawModePassesCtrlZ) {
    std::string afterFirstLine;
    tm_.run([&] {
        rt::runtimeStart();
        rt::TextFile printer;
        printer.assign("LPT1");
        printer.rewrite();
        printer.writeLn("page one");
        afterFirstLine = machine::printerOutput(tm_.machine());
        rt::Registers r;
        r.ax = 0x4400;
        r.bx = printer.handle();
        rt::intr(0x21, r);
        r.ax = 0x4401;
        r.dx = static_cast<uint16_t>((r.dx & 0xFF) | 0x20);
        rt::intr(0x21, r);
        printer.writeLn(
            std::string("\x1a"
                        "cut\x0c"));
    });
    EXPECT_EQ(afterFirstLine, "page one\r\n");
    EXPECT_EQ(machine::printerOutput(tm_.machine()),
              "page one\r\n\x1a"
              "cut\x0c\r\n");
}

TEST_F(TextFiles, ACookedPrinterStopsAtCtrlZAndTheWriteFails) {
    const auto [code, row] = runReporting([&] {
        rt::TextFile printer;
        printer.assign("PRN");
        printer.rewrite();
        printer.writeLn(
            std::string("ab\x1a"
                        "cd"));
    });
    EXPECT_EQ(code, rt::diskWriteError);
    EXPECT_EQ(machine::printerOutput(tm_.machine()), "ab");
}

TEST_F(TextFiles, ThePrinterFileOfTheConfigurationGetsTheOutput) {
    auto config = configFor(dir_);
    config.printer.target = dir_.file("printer.out");
    TestMachine tm(config);
    tm.run([] {
        rt::runtimeStart();
        rt::TextFile printer;
        printer.assign("LPT1");
        printer.rewrite();
        printer.writeLn("to the file");
        printer.close();
    });
    EXPECT_EQ(dir_.read("printer.out"), "to the file\r\n");
    EXPECT_EQ(machine::printerOutput(tm.machine()), "");
}

}  // namespace
