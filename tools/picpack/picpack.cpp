// picpack: packs a PNG picture into a picture program: a DOS executable that shows it.
//
//   picpack PICTURE.png --depth D --output FILE [--dither LEVEL] [--raw] [--code FILE]
//                       [--data-size N]
//
// FILE '-' is standard output.
// Exit codes: 0 written; 1 the picture or a file could not be packed, read or written; 2 the
// command line is wrong. On any failure the output file is not touched.

#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/printable_name.h"
#include "crew_version.h"
#include "tools/picpack/dos_executable.h"
#include "tools/picpack/file_io.h"
#include "tools/picpack/load_image.h"
#include "tools/picpack/pack_error.h"
#include "tools/picpack/packer.h"

namespace {

constexpr const char* usageText =
    "usage: picpack PICTURE.png --depth D --output FILE [--dither LEVEL] [--raw] [--code FILE]\n"
    "               [--data-size N]\n"
    "  --depth D        colour depth: 1 (black and white), 2, 3, 4 (4, 8, 16 colours), 8 (256)\n"
    "  --output FILE    the picture program to write (a DOS executable, FILE.EXE);\n"
    "                   '-' for standard output\n"
    "  --dither LEVEL   error diffusion from 0 (none) to 1 (full, the default)\n"
    "  --raw            store the lines as they are instead of run-length coded\n"
    "  --code FILE      the display code's bytes (default: zeros of the shipped code's length)\n"
    "  --data-size N    make the run-length data exactly N bytes long\n"
    "  --help, --version\n"
    "  --               ends the options: what follows is the picture's name\n";

struct Options {
    std::string picture, output, code;  // no code: the default
    int depth = 0;
    float dither = 1.0f;
    bool raw = false;
    std::optional<size_t> dataSize;
};

[[noreturn]] void usage(const std::string& problem) {
    std::cerr << "picpack: " << app::printable(problem) << "\n" << usageText;
    std::exit(2);
}

// A whole number from `lowest` to `highest`, or the usage.
long wholeNumber(const std::string& option, const std::string& text, long lowest, long highest) {
    size_t used = 0;
    long value = 0;
    try {
        value = std::stol(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (text.empty() || used != text.size() || value < lowest || value > highest)
        usage(option + " must be " + std::to_string(lowest) + " to " + std::to_string(highest) +
              ", not '" + text + "'");
    return value;
}

Options parseOptions(int argc, char** argv) {
    Options o;
    std::optional<std::string> picture, output, depth, dither, code, dataSize;
    const std::map<std::string, std::optional<std::string>*> valued = {{"--depth", &depth},
                                                                       {"--output", &output},
                                                                       {"--dither", &dither},
                                                                       {"--code", &code},
                                                                       {"--data-size", &dataSize}};
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--" && !optionsEnded) {
            optionsEnded = true;
            continue;
        }
        if (optionsEnded) {
            if (picture)
                usage("more than one picture: " + *picture + " and " + arg);
            picture = arg;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            std::cout << usageText;
            std::exit(0);
        }
        if (arg == "--version") {
            std::cout << "picpack " << crew::version << "\n";
            std::exit(0);
        }
        const auto it = valued.find(arg);
        if (it != valued.end()) {
            if (i + 1 >= argc)
                usage(arg + " needs a value");
            *it->second = argv[++i];
        } else if (arg == "--raw") {
            o.raw = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            usage("unknown option " + arg);
        } else if (!picture) {
            picture = arg;
        } else {
            usage("more than one picture: " + *picture + " and " + arg);
        }
    }
    if (!picture || !output || !depth)
        usage("the picture, --depth and --output are needed");
    o.picture = *picture;
    o.output = *output;
    o.depth = static_cast<int>(wholeNumber("--depth", *depth, 1, 8));
    if (!picpack::isColourDepth(o.depth))
        usage("--depth must be 1, 2, 3, 4 or 8, not " + *depth);
    if (dither) {
        size_t used = 0;
        float level = -1;
        try {
            level = std::stof(*dither, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        if (dither->empty() || used != dither->size() || !(level >= 0.0f && level <= 1.0f))
            usage("--dither must be 0 to 1, not '" + *dither + "'");
        o.dither = level;
    }
    if (code) {
        if (code->empty())
            usage("--code needs a file");
        o.code = *code;
    }
    if (dataSize) {
        if (o.raw)
            usage("--data-size pads run-length data; raw data has the size it has");
        o.dataSize = static_cast<size_t>(
            wholeNumber("--data-size", *dataSize, 1, static_cast<long>(picpack::largestLoadImage)));
    }
    return o;
}

// The picture program: its load image in a DOS executable, which DOS (or the virtual PC's
// picshow FILE.EXE) loads.
std::vector<uint8_t> outputFile(const picpack::Packed& packed) {
    return picpack::dosExecutable(packed.image, packed.placement.stackStart);
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = parseOptions(argc, argv);
    try {
        picpack::PackOptions pack;
        pack.depth = o.depth;
        pack.dither = o.dither;
        pack.encoding = o.raw ? picpack::Encoding::raw : picpack::Encoding::runLength;
        pack.dataSize = o.dataSize;
        if (!o.code.empty()) {
            pack.code = picpack::readFile(o.code, picpack::longestCode);
            if (pack.code.empty())
                throw picpack::PackError("the display code in " + o.code + " is empty");
        }
        const std::vector<uint8_t> png = picpack::readFile(o.picture);
        picpack::Packed packed;
        try {
            packed = picpack::packPng(png, pack);
        } catch (const picpack::PackError& e) {
            throw picpack::PackError(o.picture + ": " + e.what());
        }
        for (const std::string& note : packed.notes)
            std::cerr << "picpack: " << app::printable(o.picture) << ": note: " << note << "\n";
        if (o.output == "-")
            picpack::writeStandardOutput(outputFile(packed));
        else
            picpack::writeFileWhole(o.output, outputFile(packed));
    } catch (const picpack::PackError& e) {
        std::cerr << "picpack: " << app::printable(e.what()) << "\n";
        return 1;
    }
    return 0;
}
