// make_picshow_image: draws the picture program's picture and writes its load image as C++
// source: a header declaring the bytes and their size, and the source defining them.
//
//   make_picshow_image --data-size N [--header FILE.h --source FILE.cpp] [--name NAME]
//                      [--code FILE] [--executable] [--image FILE] [--program FILE]
//                      [--png FILE]
//
// The run-length data is padded to exactly N bytes; the tool fails when the picture needs more.
// --executable makes the source hold the whole DOS executable instead of the load image.
// --image writes the load image's bytes as well, --program the executable's, --png the picture
// as it shows (even when its data does not fit, to see why).

#include <cstdlib>
#include <iostream>
#include <map>
#include <string>

#include "tools/picpack/colour_reduction.h"
#include "tools/picpack/dos_executable.h"
#include "tools/picpack/file_io.h"
#include "tools/picpack/generated_source.h"
#include "tools/picpack/pack_error.h"
#include "tools/picpack/packer.h"
#include "tools/picpack/png_file.h"
#include "tools/picpack/shipped_picture.h"

namespace {

struct Options {
    std::string header, source, name = "picshow::picshowImage", code, image, program, png;
    bool executable = false;
    size_t dataSize = 0;
};

[[noreturn]] void usage(const std::string& problem) {
    std::cerr << "make_picshow_image: " << problem << "\n"
              << "usage: make_picshow_image --data-size N [--header FILE.h --source FILE.cpp]"
                 " [--name NAME] [--code FILE] [--executable] [--image FILE] [--program FILE]"
                 " [--png FILE]\n";
    std::exit(2);
}

Options parseOptions(int argc, char** argv) {
    Options o;
    std::string dataSize;
    const std::map<std::string, std::string*> valued = {
        {"--data-size", &dataSize}, {"--header", &o.header},  {"--source", &o.source},
        {"--name", &o.name},        {"--code", &o.code},      {"--image", &o.image},
        {"--png", &o.png},          {"--program", &o.program}};
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--executable") {
            o.executable = true;
            continue;
        }
        const auto it = valued.find(argv[i]);
        if (it == valued.end())
            usage(std::string("unknown argument ") + argv[i]);
        if (i + 1 >= argc)
            usage(std::string(argv[i]) + " needs a value");
        *it->second = argv[++i];
    }
    if (dataSize.empty())
        usage("--data-size is needed");
    if (o.header.empty() != o.source.empty())
        usage("--header and --source go together");
    if (o.header.empty() && o.image.empty() && o.program.empty())
        usage("nothing to write: give --header and --source, --image or --program");
    try {
        size_t used = 0;
        o.dataSize = std::stoul(dataSize, &used);
        if (used != dataSize.size() || o.dataSize == 0)
            throw std::out_of_range(dataSize);
    } catch (const std::exception&) {
        usage("--data-size must be a positive number, not " + dataSize);
    }
    return o;
}

std::string baseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = parseOptions(argc, argv);
    try {
        picpack::PackOptions pack;
        pack.dataSize = o.dataSize;
        if (!o.code.empty())
            pack.code = picpack::readFile(o.code);
        const picpack::IndexedPicture picture = picpack::drawShippedPicture();
        // The picture as it shows comes first, so that a picture too large to fit can be seen.
        if (!o.png.empty())
            picpack::writeFileWhole(o.png, picpack::writePng(picpack::shownColours(picture)));
        const picpack::Packed packed = picpack::packPicture(picture, pack);
        const std::vector<uint8_t> program =
            picpack::dosExecutable(packed.image, packed.placement.stackStart);
        const picpack::GeneratedSource generated = picpack::byteArraySources(
            o.name, baseName(o.header),
            "make_picshow_image from the picture it draws (tools/picpack/shipped_picture.cpp)",
            o.executable
                ? "The picture program as a DOS executable (tools/picpack/dos_executable.h), "
                  "which DOS loads."
                : "The picture program's load image (tools/picpack/load_image.h), placed "
                  "in memory as it is.",
            o.executable ? std::span<const uint8_t>(program)
                         : std::span<const uint8_t>(packed.image));
        const auto bytes = [](const std::string& text) {
            return std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size());
        };
        if (!o.header.empty()) {
            picpack::writeFileWhole(o.header, bytes(generated.header));
            picpack::writeFileWhole(o.source, bytes(generated.source));
        }
        if (!o.image.empty())
            picpack::writeFileWhole(o.image, packed.image);
        if (!o.program.empty())
            picpack::writeFileWhole(o.program, program);
        std::cout << "make_picshow_image: the picture codes to " << packed.codedDataBytes
                  << " bytes, padded to " << packed.dataBytes << "; the load image is "
                  << packed.image.size() << " bytes\n";
    } catch (const picpack::PackError& e) {
        std::cerr << "make_picshow_image: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
