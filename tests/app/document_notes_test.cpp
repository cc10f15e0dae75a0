#include "app/document_notes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

machine::MappedTextReading cut(uint64_t least, uint64_t most, uint64_t lines) {
    machine::MappedTextReading r;
    r.opened = true;
    r.linesBeforeLastRead = least;
    r.linesWithinReads = most;
    r.lines = lines;
    return r;
}

// The note of a document cut short: the counts, grouped as people read them, and what memory
// would hold it, up to the most the PC can have.
TEST(DocumentNotes, ADocumentCutShortSaysWhatWasShownAndWhatWouldHoldIt) {
    const struct {
        const char* what;
        machine::MappedTextReading reading;
        uint32_t memory;
        std::string note;
    } cases[] = {
        {"a range, and the memory it wants", cut(8670, 9387, 40000), 640u << 10,
         "docview: big.txt did not fit in the PC's 640K of memory: it showed the first 8,670 to "
         "9,387 of its 40,000 lines.\n--memory SIZE gives the PC more, up to 1G; this file wants "
         "about --memory 4M.\n"},
        {"one count when the reads say exactly", cut(714352, 714352, 6429087), 64u << 20,
         "docview: big.txt did not fit in the PC's 64M of memory: it showed the first 714,352 of "
         "its 6,429,087 lines.\n--memory SIZE gives the PC more, up to 1G; this file wants about "
         "--memory 1G.\n"},
        {"more than the PC can have", cut(1000, 1100, 1000000), 64u << 20,
         "docview: big.txt did not fit in the PC's 64M of memory: it showed the first 1,000 to "
         "1,100 of its 1,000,000 lines.\n--memory SIZE gives the PC more, up to 1G, which still "
         "holds only part of this file.\n"},
        {"the most already", cut(5, 9, 20), 1u << 30,
         "docview: big.txt did not fit in the PC's 1G of memory: it showed the first 5 to 9 of its "
         "20 lines.\nThat is the most memory the PC can have (--memory 1G).\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app::cutDocumentNote("big.txt", c.reading, c.memory), c.note) << c.what;

    machine::MappedTextReading whole = cut(0, 0, 0);
    whole.readWhole = true;
    EXPECT_EQ(app::cutDocumentNote("big.txt", whole, 64u << 20), "");
    EXPECT_EQ(app::cutDocumentNote("big.txt", machine::MappedTextReading{}, 64u << 20), "")
        << "a document never opened";
}

}  // namespace
