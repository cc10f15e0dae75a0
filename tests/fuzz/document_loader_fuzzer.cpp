// The document loader on any file: the fuzzer's bytes are written as the document into the
// virtual PC's current directory and loaded as docview loads CREWMRPH.DOC, and the lines it
// gives must be exactly those of the line rules written anew (document_lines.h): NUL bytes,
// lone CRs and LFs, Ctrl+Z anywhere, long lines and any other bytes included.
//
// The first byte chooses filler put in front of the rest, so that the fuzzer's bytes also meet
// the end of the loader's 32 KB read buffer (a CR LF cut in two by it, a Ctrl+Z just after it):
// enough to bring the second byte + 1 bytes of them before the buffer's first or second end,
// or the second byte times 257 bytes; or, for five values in eight, none, since a short file
// loads faster. One machine serves every run, with a heap that
// holds any document of the fuzzer's length (run.sh caps it at 8 KB).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "headless/headless_host.h"
#include "machine/core/machine.h"
#include "runtime/heap.h"
#include "runtime/program.h"
#include "tests/fuzz/document_lines.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/scratch_directory.h"
#include "tests/support/test_machine.h"
#include "tui/list/string_list.h"
#include "viewer/document_loader.h"

namespace {

constexpr uint32_t readBuffer = 32768;
constexpr uint32_t heapBytes = 1024 * 1024;
// Less room than this left after loading: the heap may have run short, and the loader then
// rightly stops early.
constexpr uint32_t roomToSpare = 64 * 1024;

struct Bench {
    fuzz::ScratchDirectory dir;
    machine::HeadlessHost host;
    machine::Machine pc;

    Bench() : pc(configFor(dir.path()), host) {}

    static machine::MachineConfig configFor(const std::string& directory) {
        machine::MachineConfig c = testing_support::virtualConfig();
        c.currentDirectory = directory;
        c.memoryLimit = heapBytes;
        return c;
    }
};

Bench& bench() {
    static Bench b;
    return b;
}

// Lines of 1023 letters, each ended by a lone CR: few lines, so a run with filler costs little
// more than one without.
std::string_view filler(size_t bytes) {
    static const std::string lines = [] {
        std::string s(3 * readBuffer, ' ');
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = i % 1024 == 1023 ? '\r' : static_cast<char>('a' + i % 26);
        return s;
    }();
    return std::string_view(lines).substr(0, bytes);
}

std::string documentOf(fuzz::Bytes& in) {
    const uint8_t kind = in.byte();
    const uint8_t amount = in.byte();
    size_t padding = 0;
    switch (kind % 8) {
        case 1:
            padding = readBuffer - 1 - amount;
            break;
        case 2:
            padding = 2 * readBuffer - 1 - amount;
            break;
        case 3:
            padding = amount * 257u;
            break;
        default:
            break;
    }
    return std::string(filler(padding)) + std::string(in.rest());
}

struct Loaded {
    int exitCode = -1;
    std::vector<std::string> lines;
    uint32_t roomLeft = 0;
};

Loaded load(Bench& b, const std::string& document) {
    b.dir.write("DOC.TXT", document);
    Loaded loaded;
    loaded.exitCode = b.pc.run([&] {
        rt::runtimeStart();
        tui::StringList list;
        viewer::loadDocument("DOC.TXT", list);
        for (const tui::ListNode* node = list.nodeAt(1); node != nullptr;
             node = tui::StringList::nodeNext(node))
            loaded.lines.emplace_back(list.nodeText(node, 1, 255).view());
        loaded.roomLeft = rt::maxAvail();
        list.done();
    });
    return loaded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Bytes in(data, size);
    const std::string document = documentOf(in);
    const Loaded loaded = load(bench(), document);
    if (loaded.exitCode != 0)
        fuzz::fail("the load ended with exit code %d", loaded.exitCode);
    if (loaded.roomLeft < roomToSpare)
        return 0;
    const std::vector<std::string> expected = fuzz::documentLines(document);
    if (loaded.lines.size() != expected.size())
        fuzz::fail("%zu lines loaded, %zu expected", loaded.lines.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        if (loaded.lines[i] != expected[i])
            fuzz::fail("line %zu: %zu characters loaded, %zu expected", i + 1,
                       loaded.lines[i].size(), expected[i].size());
    }
    return 0;
}
