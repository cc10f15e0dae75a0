// Prints a DOS text file as docview prints its document, on a headless machine whose printer
// writes into a host file, and reports the time it took.
//
//   print_bench FILE OUT   loads FILE, prints it into OUT and prints key=value lines
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "headless/headless_host.h"
#include "machine/core/machine.h"
#include "runtime/program.h"
#include "viewer/document_loader.h"
#include "viewer/document_printing.h"
#include "viewer/document_view.h"
#include "viewer/module_startup.h"

namespace {

int print(const std::string& path, const std::string& out) {
    const std::filesystem::path file = std::filesystem::absolute(path);
    machine::MachineConfig config;
    config.virtualClock = true;
    config.memoryLimit = 512u * 1024 * 1024;
    config.currentDirectory = file.parent_path().string();
    config.printer.target = std::filesystem::absolute(out).string();
    machine::HeadlessHost host;
    machine::Machine m(config, host);

    int32_t lines = 0;
    double seconds = 0;
    const int code = m.run([&] {
        rt::runtimeStart();
        viewer::startModules();
        viewer::documentName = rt::ShortString(file.filename().string());
        viewer::loadDocument(viewer::documentName, viewer::documentLines);
        lines = viewer::documentLines.nodeCount();
        const auto start = std::chrono::steady_clock::now();
        viewer::printDocument();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    });
    std::printf("exit=%d\nlines=%d\npages=%d\nprint_seconds=%.3f\nprinted_bytes=%llu\n", code,
                lines, viewer::pageNumber, seconds,
                static_cast<unsigned long long>(std::filesystem::file_size(out)));
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3)
        return print(argv[1], argv[2]);
    std::fprintf(stderr, "usage: print_bench FILE OUT\n");
    return 2;
}
