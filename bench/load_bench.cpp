// Loads a DOS text file into a string list on a headless machine, as docview loads its
// document, and reports the time it took and the memory it cost.
//
//   load_bench generate FILE MIB LINES   writes a CR LF text file of about that size
//   load_bench load FILE [HEAP_MIB]      loads it into a heap of that size (default 512) and
//                                        prints key=value lines
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "headless/headless_host.h"
#include "machine/core/machine.h"
#include "runtime/heap.h"
#include "runtime/program.h"
#include "tui/list/string_list.h"
#include "viewer/document_loader.h"

namespace {

// Lines of words with a spread of lengths around the average the size asks for, and a few
// empty ones, from a fixed seed so every run loads the same file.
int generate(const std::string& path, uint64_t mib, uint64_t lines) {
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
    const std::string firstLine = "Benchmark document, first line\r\n";
    std::fwrite(firstLine.data(), 1, firstLine.size(), out);
    std::string line;
    uint64_t written = firstLine.size();
    for (uint64_t n = 0; written < bytes; ++n) {
        const uint64_t length = next() % 20 == 0 ? 0 : next() % (2 * averageText + 1);
        line.clear();
        while (line.size() < length) {
            if (!line.empty())
                line += ' ';
            const uint32_t word = 1 + next() % 9;
            for (uint32_t i = 0; i < word; ++i)
                line += static_cast<char>('a' + next() % 26);
        }
        line.resize(length);
        line += "\r\n";
        std::fwrite(line.data(), 1, line.size(), out);
        written += line.size();
    }
    std::fclose(out);
    return 0;
}

long peakRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int load(const std::string& path, uint32_t heapMiB) {
    const std::filesystem::path file = std::filesystem::absolute(path);
    machine::MachineConfig config;
    config.virtualClock = true;
    config.memoryLimit = heapMiB * 1024u * 1024u;
    config.currentDirectory = file.parent_path().string();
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
        viewer::loadDocument(rt::ShortString(file.filename().string()), list);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        lines = list.nodeCount();
        heapUsed = free - rt::memAvail();
    });
    std::printf("exit=%d\nlines=%d\nfile_bytes=%llu\nload_seconds=%.3f\nheap_bytes=%u\n", code,
                lines, static_cast<unsigned long long>(std::filesystem::file_size(file)), seconds,
                heapUsed);
    std::printf("rss_before_kib=%ld\npeak_rss_kib=%ld\n", rssBefore, peakRssKiB());
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "generate" && argc == 5)
        return generate(argv[2], std::strtoull(argv[3], nullptr, 10),
                        std::strtoull(argv[4], nullptr, 10));
    if (command == "load" && (argc == 3 || argc == 4))
        return load(argv[2],
                    argc == 4 ? static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10)) : 512);
    std::fprintf(stderr,
                 "usage: load_bench generate FILE MIB LINES | load_bench load FILE [HEAP_MIB]\n");
    return 2;
}
