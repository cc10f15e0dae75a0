// Loads a DOS text file into a string list on a headless machine, as docview loads its
// document, and reports the time it took and the memory it cost.
//
//   load_bench generate FILE MIB LINES [FORM]
//       writes a text file of about that size: FORM ascii (the default: ASCII, CR LF), cp437
//       (a few words with é and ─ in code page 437, CR LF) or utf8-unix (the same text in UTF-8
//       with LF line ends, which docview FILE shows as the cp437 file's lines)
//   load_bench load FILE [HEAP_MIB] [mapped]
//       loads it into a heap of that size (default 512) and prints key=value lines; mapped:
//       as docview FILE hands it over, through the machine's mapped file, its form found by
//       looking (--encoding auto, --lines auto)
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "codepage/cp437.h"
#include "headless/headless_host.h"
#include "machine/core/machine.h"
#include "machine/dos/mapped_text.h"
#include "runtime/heap.h"
#include "runtime/program.h"
#include "tui/list/string_list.h"
#include "viewer/document_loader.h"

namespace {

// Lines of words with a spread of lengths around the average the size asks for, and a few
// empty ones, from a fixed seed so every run loads the same file.
enum class Form { Ascii, Cp437, Utf8Unix };

// A line of code page 437 characters in the file's form, its line end included.
std::string encoded(const std::string& cp437Line, Form form) {
    std::string out;
    if (form == Form::Utf8Unix) {
        for (const char c : cp437Line)
            codepage::appendUtf8(out, codepage::cp437ToUnicode(static_cast<uint8_t>(c)));
        return out + "\n";
    }
    return cp437Line + "\r\n";
}

int generate(const std::string& path, uint64_t mib, uint64_t lines, Form form) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        std::perror(path.c_str());
        return 1;
    }
    const uint64_t bytes = mib * 1024 * 1024;
    // One line in twenty is empty; the others make up for it.
    const uint64_t averageText = (bytes / lines - 2) * 20 / 19;
    uint64_t state = 12345;
    auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state >> 33);
    };
    // A first line of its own, by which the benchmark sees that a viewer shows the document.
    const std::string firstText = "Benchmark document, first line";
    const std::string firstLine = encoded(firstText, form);
    std::fwrite(firstLine.data(), 1, firstLine.size(), out);
    std::string line;
    // Counted in the code page 437 text with CR LF, so that every form holds the same lines.
    uint64_t written = firstText.size() + 2;
    for (uint64_t n = 0; written < bytes; ++n) {
        const uint64_t length = next() % 20 == 0 ? 0 : next() % (2 * averageText + 1);
        line.clear();
        while (line.size() < length) {
            if (!line.empty())
                line += ' ';
            const uint32_t word = 1 + next() % 9;
            if (form != Form::Ascii && next() % 8 == 0) {
                line += next() % 2 == 0 ? "caf\x82" : "\xC4\xC4\xC4";  // café, ───
                continue;
            }
            for (uint32_t i = 0; i < word; ++i)
                line += static_cast<char>('a' + next() % 26);
        }
        line.resize(length);
        written += line.size() + 2;
        line = encoded(line, form);
        std::fwrite(line.data(), 1, line.size(), out);
    }
    std::fclose(out);
    return 0;
}

long peakRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int load(const std::string& path, uint32_t heapMiB, bool mapped) {
    const std::filesystem::path file = std::filesystem::absolute(path);
    machine::MachineConfig config;
    config.virtualClock = true;
    config.memoryLimit = heapMiB * 1024u * 1024u;
    config.currentDirectory = file.parent_path().string();
    std::string dosName = file.filename().string();
    if (mapped) {
        dosName = "CREWMRPH.DOC";
        config.mappedName = dosName;
        config.mappedFile = file.string();
    }
    machine::HeadlessHost host;
    machine::Machine m(config, host);

    const long rssBefore = peakRssKiB();
    int32_t lines = 0;
    uint32_t heapUsed = 0;
    double seconds = 0;
    const int code = m.run([&] {
        rt::runtimeStart();
        const uint32_t free = rt::memAvail();
        tui::StringList list;
        const auto start = std::chrono::steady_clock::now();
        viewer::loadDocument(rt::ShortString(dosName), list);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        lines = list.nodeCount();
        heapUsed = free - rt::memAvail();
    });
    std::printf("exit=%d\nlines=%d\nfile_bytes=%llu\nload_seconds=%.3f\nheap_bytes=%u\n", code,
                lines, static_cast<unsigned long long>(std::filesystem::file_size(file)), seconds,
                heapUsed);
    std::printf("rss_before_kib=%ld\npeak_rss_kib=%ld\n", rssBefore, peakRssKiB());
    if (machine::MappedText* text = m.mappedText())
        std::printf("form=%s%s\n", text->form().utf8 ? "utf-8" : "cp437",
                    text->form().unixLines ? ",unix-lines" : "");
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    const std::string last = argv[argc - 1];
    if (command == "generate" && (argc == 5 || argc == 6)) {
        const Form form = argc == 5 || last == "ascii"
                              ? Form::Ascii
                              : (last == "cp437" ? Form::Cp437 : Form::Utf8Unix);
        if (argc == 6 && form == Form::Utf8Unix && last != "utf8-unix")
            return 2;
        return generate(argv[2], std::strtoull(argv[3], nullptr, 10),
                        std::strtoull(argv[4], nullptr, 10), form);
    }
    const bool mapped = last == "mapped";
    const int loadArgs = argc - (mapped ? 1 : 0);
    if (command == "load" && (loadArgs == 3 || loadArgs == 4))
        return load(argv[2],
                    loadArgs == 4 ? static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10)) : 512,
                    mapped);
    std::fprintf(stderr,
                 "usage: load_bench generate FILE MIB LINES [ascii|cp437|utf8-unix] | load_bench "
                 "load FILE [HEAP_MIB] [mapped]\n");
    return 2;
}
