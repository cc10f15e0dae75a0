// cell_oracle: the DOS build's screens against the virtual PC's, cell for cell.
//
//   cell_oracle known OUT.bin
//       the screen of KNOWN.COM, as TEXTDUMP.COM writes a text page (character and attribute,
//       row after row, 80x25)
//   cell_oracle decode [--blink] SHEET.png OUT.bin CAPTURE.png...
//       screenshots of one screen read into cells, through the glyphs of SHEET.png (a capture
//       of KNOWN.COM's first screen); --blink: bit 7 blinks, and the captures span a blink
//   cell_oracle compare [--blink] [--digits ROW:FROM-TO]... SHEET.png WANT.bin SEEN.bin
//       two text pages by what their cells show (cell_look.h); --digits: in that row's columns
//       (1-based) any digit stands for any other, for a clock that ticks between the two
//
// Exit code 0 when the screen is read or the two are the same, 1 when a capture is no text
// screen or cells differ (the first of them named), 2 for a wrong command line or a file that
// cannot be read.
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "tests/dos/oracle/capture_decoder.h"
#include "tests/dos/oracle/cell_look.h"
#include "tests/dos/oracle/glyph_table.h"
#include "tests/dos/oracle/text_screen.h"
#include "tools/picpack/file_io.h"
#include "tools/picpack/png_file.h"

namespace {

using namespace oracle;

struct DigitSpan {
    int row = 0, from = 0, to = 0;  // 1-based, inclusive
};

struct Options {
    BitSeven bit7 = BitSeven::BrightBackground;
    std::vector<DigitSpan> digits;
    std::vector<std::string> files;
};

bool readSpan(const char* text, DigitSpan& span) {
    char end = 0;
    return std::sscanf(text, "%d:%d-%d%c", &span.row, &span.from, &span.to, &end) == 3 &&
           span.row >= 1 && span.row <= rows && span.from >= 1 && span.from <= span.to &&
           span.to <= columns;
}

bool readOptions(int argc, char** argv, Options& options) {
    for (int i = 2; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--blink") {
            options.bit7 = BitSeven::Blinking;
        } else if (arg == "--digits" && i + 1 < argc) {
            DigitSpan span;
            if (!readSpan(argv[++i], span))
                return false;
            options.digits.push_back(span);
        } else if (arg.starts_with("--")) {
            return false;
        } else {
            options.files.emplace_back(arg);
        }
    }
    return true;
}

picpack::RgbaPicture readCapture(const std::string& path) {
    return picpack::readPng(picpack::readFile(path), 4096, 4096);
}

TextScreen readPage(const std::string& path) {
    return screenFromBytes(picpack::readFile(path));
}

void writePage(const std::string& path, const TextScreen& screen) {
    picpack::writeFileWhole(path, bytesFromScreen(screen));
}

bool isDigit(uint8_t c) {
    return c >= '0' && c <= '9';
}

bool digitsStandIn(const Options& options, int cell, Cell a, Cell b) {
    const int row = cell / columns + 1, column = cell % columns + 1;
    for (const DigitSpan& span : options.digits) {
        if (span.row == row && column >= span.from && column <= span.to && isDigit(a.character) &&
            isDigit(b.character) && a.attribute == b.attribute)
            return true;
    }
    return false;
}

int compare(const Options& options) {
    const GlyphTable glyphs = learnGlyphs(readCapture(options.files[0]));
    const TextScreen want = readPage(options.files[1]), seen = readPage(options.files[2]);
    int differing = 0;
    for (int cell = 0; cell < cellCount; ++cell) {
        const Cell a = want[static_cast<size_t>(cell)], b = seen[static_cast<size_t>(cell)];
        if (sameLook(lookOf(glyphs, a, options.bit7), lookOf(glyphs, b, options.bit7)) ||
            digitsStandIn(options, cell, a, b))
            continue;
        if (++differing <= 10)
            std::printf("row %d column %d: %02X in %02X, not %02X in %02X\n", cell / columns + 1,
                        cell % columns + 1, b.character, b.attribute, a.character, a.attribute);
    }
    std::printf("%d of %d cells differ\n", differing, cellCount);
    return differing == 0 ? 0 : 1;
}

int decode(const Options& options) {
    const GlyphTable glyphs = learnGlyphs(readCapture(options.files[0]));
    std::vector<picpack::RgbaPicture> captures;
    for (size_t i = 2; i < options.files.size(); ++i)
        captures.push_back(readCapture(options.files[i]));
    const Decoded decoded = decodeCaptures(glyphs, captures, options.bit7);
    if (!decoded.problems.empty()) {
        for (size_t i = 0; i < decoded.problems.size() && i < 5; ++i)
            std::printf("%s\n", decoded.problems[i].c_str());
        std::printf("%zu cells not read\n", decoded.problems.size());
        return 1;
    }
    writePage(options.files[1], decoded.screen);
    return 0;
}

int usage() {
    std::fprintf(stderr,
                 "usage: cell_oracle known OUT.bin\n"
                 "       cell_oracle decode [--blink] SHEET.png OUT.bin CAPTURE.png...\n"
                 "       cell_oracle compare [--blink] [--digits ROW:FROM-TO]... SHEET.png "
                 "WANT.bin SEEN.bin\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return usage();
    const std::string_view command = argv[1];
    Options options;
    if (!readOptions(argc, argv, options))
        return usage();
    try {
        if (command == "known" && options.files.size() == 1) {
            writePage(options.files[0], knownScreen());
            return 0;
        }
        if (command == "decode" && options.files.size() >= 3 && options.digits.empty())
            return decode(options);
        if (command == "compare" && options.files.size() == 3)
            return compare(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cell_oracle: %s\n", e.what());
        return 2;
    }
    return usage();
}
