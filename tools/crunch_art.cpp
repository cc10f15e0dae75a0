// crunch_art: turns an art file into a crunched screen stream of an exact size, as C++ source
// (and, if asked, as raw bytes).
//
//   crunch_art ART --size N --name NAME --output FILE.cpp [--include HEADER] [--binary FILE]
//
// The stream is padded with row codes to exactly N bytes; the tool fails when the art needs
// more. Before anything is written the stream is decoded again and compared with the art.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "tools/art_file.h"
#include "tools/cpp_source.h"
#include "tools/crunch_encoder.h"

namespace {

struct Options {
    std::string art, name, output, header, binary;
    size_t size = 0;
};

[[noreturn]] void usage(const std::string& problem) {
    std::cerr << "crunch_art: " << problem << "\n"
              << "usage: crunch_art ART --size N --name NAME --output FILE.cpp"
                 " [--include HEADER] [--binary FILE]\n";
    std::exit(2);
}

Options parseOptions(int argc, char** argv) {
    Options o;
    std::map<std::string, std::string*> valued = {{"--name", &o.name},
                                                  {"--output", &o.output},
                                                  {"--include", &o.header},
                                                  {"--binary", &o.binary}};
    std::string size;
    valued["--size"] = &size;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto it = valued.find(arg);
        if (it != valued.end()) {
            if (i + 1 >= argc)
                usage(arg + " needs a value");
            *it->second = argv[++i];
        } else if (arg.rfind("--", 0) == 0) {
            usage("unknown option " + arg);
        } else if (o.art.empty()) {
            o.art = arg;
        } else {
            usage("more than one art file");
        }
    }
    if (o.art.empty() || o.name.empty() || o.output.empty() || size.empty()) {
        usage("the art file, --size, --name and --output are needed");
    }
    try {
        size_t used = 0;
        const unsigned long n = std::stoul(size, &used);
        if (used != size.size() || n == 0 || n > 0xFFFF)
            throw std::out_of_range(size);
        o.size = n;
    } catch (const std::exception&) {
        usage("--size must be 1 to 65535, not " + size);
    }
    return o;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out.flush())
        throw std::runtime_error("cannot write " + path);
}

std::string baseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The stream must show what the art shows on the cleared screen the viewer decodes it onto.
void checkRoundTrip(const art::Picture& picture, const std::vector<uint8_t>& stream) {
    const art::Cell blank{' ', 0x07};
    const auto difference =
        art::firstDifference(art::renderPicture(picture, blank), art::decodeStream(stream, blank));
    if (difference) {
        const size_t cell = *difference;
        throw std::logic_error("the stream does not decode to the art at row " +
                               std::to_string(cell / art::screenColumns + 1) + ", column " +
                               std::to_string(cell % art::screenColumns + 1));
    }
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = parseOptions(argc, argv);
    try {
        const art::Picture picture = art::parseArt(readFile(o.art));
        std::vector<uint8_t> stream = art::crunchPicture(picture);
        art::padWithRowCodes(stream, o.size);
        checkRoundTrip(picture, stream);
        writeFile(o.output, art::byteArraySource(o.name, o.header, baseName(o.art), stream));
        if (!o.binary.empty())
            writeFile(o.binary, std::string(stream.begin(), stream.end()));
    } catch (const std::exception& e) {
        std::cerr << "crunch_art: " << o.art << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
