// A user's file as docview's loader sees it through the machine's mapped file: the lines the
// DOS program gets for files as people have them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/dos/mapped_text.h"
#include "runtime/program.h"
#include "tests/support/temp_directory.h"
#include "tests/support/test_machine.h"
#include "tui/list/string_list.h"
#include "viewer/document_loader.h"

namespace {

using Lines = std::vector<std::string>;
using machine::LineEnds;
using machine::TextEncoding;
using machine::TextMapping;
using testing_support::TempDirectory;

struct Loaded {
    Lines lines;
    machine::MappedTextReading reading;
};

// Loads `bytes` as the mapped CREWMRPH.DOC on a machine with `memory` bytes of heap.
Loaded loadMapped(const std::string& bytes, TextMapping mapping = {},
                  uint32_t memory = 4 * 1024 * 1024) {
    TempDirectory dir;
    dir.write("user.txt", bytes);
    machine::MachineConfig config = testing_support::virtualConfig();
    config.currentDirectory = dir.path();
    config.mappedName = "CREWMRPH.DOC";
    config.mappedFile = dir.file("user.txt");
    config.mappedText = mapping;
    config.memoryLimit = memory;
    testing_support::TestMachine tm(config);
    Loaded loaded;
    EXPECT_EQ(tm.run([&] {
        rt::runtimeStart();
        tui::StringList list;
        viewer::loadDocument("CREWMRPH.DOC", list);
        for (int32_t i = 1; i <= list.nodeCount(); ++i)
            loaded.lines.emplace_back(list.nodeText(list.nodeAt(i), 1, 255).view());
        list.done();
    }),
              0);
    loaded.reading = tm->mappedText()->reading();
    return loaded;
}

TEST(MappedDocument, FilesAsPeopleHaveThem) {
    struct Case {
        const char* what;
        std::string bytes;
        Lines lines;
        TextMapping mapping = {};
    };
    const Case cases[] = {
        {"UTF-8 box drawing and punctuation, Unix lines",
         "┌──┐\n│é—“x”…│\n└──┘\n",
         {"\xDA\xC4\xC4\xBF", "\xB3\x82-\"x\"...\xB3", "\xC0\xC4\xC4\xD9"}},
        {"UTF-8 with CR LF: only the characters change", "caf\xC3\xA9\tx\r\n", {"caf\x82    x"}},
        {"letters, Greek, arrows, shades of the code page",
         "ñÅß Σπ ←↑↓ ░▒▓█ ½ ±°\n",
         {"\xA4\x8F\xE1 \xE4\xE3 \x1B\x18\x19 \xB0\xB1\xB2\xDB \xAB \xF1\xF8"}},
        {"look-alikes, and ? for the rest",
         "Łódź ━┃╭╯ ‘a’ ✓ 漢 €\n",
         {"L\xA2"
          "dz \xC4\xB3\xDA\xD9 'a' \xFB ? EUR"}},
        {"glyphs that would end a line or the text",
         "a→b♪c◙d\n",
         {"a\x10"
          "b\x0E"
          "c\x08"
          "d"}},
        {"byte order mark and zero-width characters", "\xEF\xBB\xBFhi\xE2\x80\x8B!\n", {"hi!"}},
        {"Unix lines", "one\ntwo\n\nthree", {"one", "two", "", "three"}},
        {"tabs to every 8th column in a Unix file",
         "a\tb\n\tc\n12345678\td\n",
         {"a       b", "        c", "12345678        d"}},
        {"a tab's column counts mapped characters", "é\tx\n", {"\x82       x"}},
        {"tabs stay the PC's character in CP437 with CR LF", "a\tb\r\n", {"a\tb"}},
        {"mixed line ends stay as they are", "a\r\nb\nc\r\n", {"a", "b\nc"}},
        {"invalid UTF-8 is CP437, its Unix lines mapped",
         "caf\xE9\tx\nnext\n",
         {"caf\xE9    x", "next"}},
        {"a CP437 .NFO that is UTF-8 in places",
         "\xDB\xB2\xDB\xB2 \xC9\xCD\xBB\r\n\xB0\xB1\xB2\r\n",
         {"\xDB\xB2\xDB\xB2 \xC9\xCD\xBB", "\xB0\xB1\xB2"}},
        {"a UTF-8 sequence cut by the file's end", "ok\xC3", {"ok\xC3"}},
        {"an empty file", "", {}},
        {"Ctrl+Z still ends the text",
         "é\nbefore\x1A"
         "after\n",
         {"\x82", "before"}},
        {"cp437 forced on UTF-8", "é\n", {"\xC3\xA9"}, {TextEncoding::Cp437, LineEnds::Auto}},
        {"utf-8 forced on invalid bytes: ? for each bad sequence",
         "\xE9x\xE2\x82!\r\n",
         {"?x?!"},
         {TextEncoding::Utf8, LineEnds::Auto}},
        {"dos lines keep the bytes",
         "a\tb\nc\n",
         {"a\tb\nc\n"},
         {TextEncoding::Auto, LineEnds::Dos}},
    };
    for (const Case& c : cases) {
        const Loaded loaded = loadMapped(c.bytes, c.mapping);
        EXPECT_EQ(loaded.lines, c.lines) << c.what;
        EXPECT_TRUE(loaded.reading.readWhole) << c.what;
    }
}

// The mapping goes a piece at a time; characters and tabs cut by a piece's end come out whole.
TEST(MappedDocument, CharactersAcrossThePiecesOfABigFile) {
    std::string bytes;
    Lines expected;
    for (int i = 0; i < 8000; ++i) {
        const std::string pad(static_cast<size_t>(i % 7), 'x');
        bytes += pad + "\t├─é→" + std::to_string(i) + "\n";
        expected.push_back(pad + std::string(8 - pad.size(), ' ') + "\xC3\xC4\x82\x10" +
                           std::to_string(i));
    }
    ASSERT_GT(bytes.size(), 2 * 65536u);  // pieces of the mapping are 64 KB
    EXPECT_EQ(loadMapped(bytes).lines, expected);
}

// A start that reads the same in every form is read before the form is known; what comes after
// decides it for the whole file.
TEST(MappedDocument, ALongPlainStartThenWhatDecides) {
    std::string start;
    Lines startLines;
    for (int i = 0; start.size() < 200'000; ++i) {
        startLines.push_back("plain ASCII line " + std::to_string(i));
        start += startLines.back() + "\r\n";
    }
    const struct {
        const char* what;
        std::string end;
        std::string lastLine;
    } cases[] = {
        {"UTF-8 at the end: its tabs expanded", "caf\xC3\xA9\tx\r\n", "caf\x82    x"},
        {"CP437 at the end: its tabs kept", "caf\x82\tx\r\n", "caf\x82\tx"},
        {"a tab alone: ASCII, as it is", "a\tx\r\n", "a\tx"},
    };
    for (const auto& c : cases) {
        Lines expected = startLines;
        expected.push_back(c.lastLine);
        EXPECT_EQ(loadMapped(start + c.end).lines, expected) << c.what;
    }
}

// What the host needs to say that a document did not fit: the reads stopped short, the lines
// the text holds, and bounds on those the program took.
TEST(MappedDocument, AReadingCutShortByMemoryIsSeen) {
    std::string bytes;
    for (int i = 0; i < 20000; ++i)
        bytes += "line " + std::to_string(i) + " of a long Unix document\n";
    const Loaded loaded = loadMapped(bytes, {}, 640 * 1024);
    ASSERT_GT(loaded.lines.size(), 1000u);
    ASSERT_LT(loaded.lines.size(), 20000u);
    const machine::MappedTextReading& r = loaded.reading;
    EXPECT_TRUE(r.opened);
    EXPECT_FALSE(r.readWhole);
    EXPECT_EQ(r.lines, 20000u);
    EXPECT_LE(r.linesBeforeLastRead, loaded.lines.size());
    EXPECT_GE(r.linesWithinReads, loaded.lines.size());
    // A read of the program's is 32 KB, some 900 of these lines.
    EXPECT_LT(r.linesWithinReads - r.linesBeforeLastRead, 1000u);

    // A Ctrl+Z ends the text: reads that took it took the whole text, though not the file.
    const Loaded ended = loadMapped("one\ntwo\n\x1A" + bytes);
    EXPECT_EQ(ended.lines, (Lines{"one", "two"}));
    EXPECT_TRUE(ended.reading.readWhole);
}

}  // namespace
