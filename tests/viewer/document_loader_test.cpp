#include "viewer/document_loader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/heap.h"
#include "runtime/program.h"
#include "tests/support/test_machine.h"
#include "tui/list/string_list.h"

namespace {

namespace fs = std::filesystem;

// A temporary directory that is DOS's current directory of the test machine.
class DocumentLoader : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/loader-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    void writeFile(const std::string& name, const std::string& bytes) {
        std::ofstream out(dir_ + "/" + name, std::ios::binary);
        out << bytes;
    }

    machine::MachineConfig config(uint32_t memory = 1024 * 1024) const {
        auto c = testing_support::virtualConfig();
        c.currentDirectory = dir_;
        c.memoryLimit = memory;
        return c;
    }

    // The lines loadDocument gives for a file of these bytes.
    std::vector<std::string> load(const std::string& bytes) {
        writeFile("DOC.TXT", bytes);
        testing_support::TestMachine tm(config());
        std::vector<std::string> lines;
        EXPECT_EQ(tm.run([&] {
            rt::runtimeStart();
            tui::StringList list;
            viewer::loadDocument("DOC.TXT", list);
            lines = textOf(list);
            list.done();
        }),
                  0);
        return lines;
    }

    static std::vector<std::string> textOf(const tui::StringList& list) {
        std::vector<std::string> lines;
        for (int32_t i = 1; i <= list.nodeCount(); ++i)
            lines.emplace_back(list.nodeText(list.nodeAt(i), 1, 255).view());
        return lines;
    }

    std::string dir_;
};

using Lines = std::vector<std::string>;

TEST_F(DocumentLoader, LineRules) {
    const std::string line300(300, 'w');
    struct Case {
        const char* what;
        std::string bytes;
        Lines lines;
    };
    const Case cases[] = {
        {"empty file", "", {}},
        {"Ctrl+Z first",
         "\x1A"
         "after\r\n",
         {}},
        {"CR LF lines", "one\r\ntwo\r\n", {"one", "two"}},
        {"no final line end", "one\r\ntwo", {"one", "two"}},
        {"CR alone ends a line", "one\rtwo\r", {"one", "two"}},
        {"empty lines kept", "\r\n\r\nx\r\n", {"", "", "x"}},
        {"a lone LF stays in the line", "a\r\n\nb\r\n", {"a", "\nb"}},
        {"Ctrl+Z mid-line", "one\r\ntw\x1Ao\r\nthree\r\n", {"one", "tw"}},
        {"300-character line", line300 + "\r\nnext\r\n", {line300.substr(0, 255), "next"}},
        {"code page characters", "\xC9\xCD\xBB\r\n", {"\xC9\xCD\xBB"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(load(c.bytes), c.lines) << c.what;
}

TEST_F(DocumentLoader, LoadingReplacesWhatTheListHeld) {
    writeFile("DOC.TXT", "new\r\n");
    testing_support::TestMachine tm(config());
    tm.run([&] {
        rt::runtimeStart();
        tui::StringList list;
        list.init();
        list.addLine("old");
        list.done();
        viewer::loadDocument("DOC.TXT", list);
        EXPECT_EQ(textOf(list), Lines{"new"});
        list.done();
    });
}

TEST_F(DocumentLoader, FileExists) {
    writeFile("PLAIN.TXT", "x");
    writeFile("EMPTY.TXT", "");
    writeFile("LOCKED.TXT", "x");
    chmod((dir_ + "/LOCKED.TXT").c_str(), 0444);
    fs::create_directory(dir_ + "/SUBDIR");
    writeFile("SUBDIR/INNER.TXT", "x");
    testing_support::TestMachine tm(config());
    tm.run([&] {
        rt::runtimeStart();
        EXPECT_TRUE(viewer::fileExists("PLAIN.TXT"));
        EXPECT_TRUE(viewer::fileExists("EMPTY.TXT"));
        EXPECT_TRUE(viewer::fileExists("LOCKED.TXT"));  // read-only
        EXPECT_TRUE(viewer::fileExists("SUBDIR\\INNER.TXT"));
        EXPECT_FALSE(viewer::fileExists("SUBDIR"));
        EXPECT_FALSE(viewer::fileExists("MISSING.TXT"));
        EXPECT_FALSE(viewer::fileExists("NODIR\\X.TXT"));
        EXPECT_FALSE(viewer::fileExists(""));
    });
}

TEST_F(DocumentLoader, AMissingFileEndsTheProgramWithTheRunTimeErrorReport) {
    testing_support::TestMachine tm(config());
    const int code = tm.run([] {
        rt::runtimeStart();
        tui::StringList list;
        viewer::loadDocument("MISSING.DOC", list);
        ADD_FAILURE() << "loadDocument came back";
    });
    EXPECT_EQ(code, 2);
    std::string screen;
    for (int y = 1; y <= 25; ++y)
        for (int x = 1; x <= 80; ++x)
            screen += static_cast<char>(tm.charAt(x, y));
    EXPECT_NE(screen.find("Runtime error 2 at "), std::string::npos);
}

TEST_F(DocumentLoader, MemoryShortageStopsLoadingWithTheLinesThatFitted) {
    std::string bytes;
    Lines all;
    for (int i = 0; i < 2000; ++i) {
        all.push_back("line " + std::to_string(i) + std::string(static_cast<size_t>(i % 50), '.'));
        bytes += all.back() + "\r\n";
    }
    writeFile("BIG.TXT", bytes);
    testing_support::TestMachine tm(config(24 * 1024));
    Lines lines;
    EXPECT_EQ(tm.run([&] {
        rt::runtimeStart();
        tui::StringList list;
        viewer::loadDocument("BIG.TXT", list);
        lines = textOf(list);
        EXPECT_LT(rt::maxAvail(), 64u);  // it stopped because the heap was full
    }),
              0);
    ASSERT_GT(lines.size(), 10u);
    ASSERT_LT(lines.size(), all.size());
    // Every line but perhaps an empty last one is the file's.
    const size_t whole = lines.back().empty() ? lines.size() - 1 : lines.size();
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + static_cast<long>(whole)),
              Lines(all.begin(), all.begin() + static_cast<long>(whole)));
}

// A heap that still has room for nodes but not for a long line: the loader stops at that line
// (kept as an empty last entry) rather than go on and lose it from the middle.
TEST_F(DocumentLoader, ALineThatLostItsDataEndsTheLoad) {
    const std::string longLine(200, 'L');
    writeFile("GAP.TXT", "one\r\n" + longLine + "\r\ntwo\r\nthree\r\n");
    testing_support::TestMachine tm(config(64 * 1024));
    Lines lines;
    EXPECT_EQ(tm.run([&] {
        rt::runtimeStart();
        // Room for a few nodes and short lines, not for the long one.
        const uint32_t padSize = rt::maxAvail() - 128;
        void* pad = rt::getMem(padSize);
        tui::StringList list;
        viewer::loadDocument("GAP.TXT", list);
        lines = textOf(list);
        list.done();
        rt::freeMem(pad, padSize);
    }),
              0);
    EXPECT_EQ(lines, (Lines{"one", ""}));
}

}  // namespace
