// screen_cells SHOT.ppm COMMAND ...
//
// Reads a screenshot of a terminal (a binary PPM of the whole X screen) the way the terminal
// matrix looks at it: by the colour at the centre of a text cell.
//
//   marks                                the box around every magenta pixel (the two marker
//                                        cells the test prints in the terminal's corners):
//                                        "LEFT TOP WIDTH HEIGHT" in pixels
//   cells LEFT TOP CELLW CELLH ROW FIRST LAST
//                                        the colour at the centre of cells FIRST to LAST
//                                        (columns, 1-based) of ROW, given the grid's top left
//                                        pixel and a cell's size: "rrggbb" each
//   lit LEFT TOP WIDTH HEIGHT            the box around the pixels of that area that are not
//                                        black (any component above 48): "LEFT TOP WIDTH
//                                        HEIGHT", or "none"
//
// Exit code 0, 1 when the shot has no magenta pixel (marks), 2 for a bad file or command line.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Shot {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;

    const uint8_t* at(int x, int y) const {
        return &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) *
                    3];
    }
};

struct Box {
    int left = 0, top = 0, right = -1, bottom = -1;

    bool empty() const { return right < left; }
    void add(int x, int y) {
        if (empty()) {
            left = right = x;
            top = bottom = y;
            return;
        }
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    void print() const {
        std::printf("%d %d %d %d\n", left, top, right - left + 1, bottom - top + 1);
    }
};

[[noreturn]] void usage(const char* why) {
    std::fprintf(stderr, "screen_cells: %s\n", why);
    std::exit(2);
}

// A PPM header token, skipping blanks and comments.
int headerNumber(std::istream& in) {
    int c = in.get();
    while (c == '#' || std::isspace(c)) {
        if (c == '#')
            while (c != '\n' && c != EOF)
                c = in.get();
        c = in.get();
    }
    int value = 0;
    bool any = false;
    for (; c >= '0' && c <= '9'; c = in.get()) {
        value = value * 10 + (c - '0');
        any = true;
        if (value > 1 << 16)
            usage("a PPM dimension out of range");
    }
    if (!any)
        usage("not a binary PPM file");
    return value;  // The one blank after the last number is taken with it.
}

Shot readShot(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        usage("cannot open the screenshot");
    if (in.get() != 'P' || in.get() != '6')
        usage("not a binary PPM file");
    Shot shot;
    shot.width = headerNumber(in);
    shot.height = headerNumber(in);
    if (headerNumber(in) != 255)
        usage("only 8-bit PPM files are read");
    shot.rgb.resize(static_cast<size_t>(shot.width) * static_cast<size_t>(shot.height) * 3);
    in.read(reinterpret_cast<char*>(shot.rgb.data()),
            static_cast<std::streamsize>(shot.rgb.size()));
    if (in.gcount() != static_cast<std::streamsize>(shot.rgb.size()))
        usage("the screenshot is cut short");
    return shot;
}

int number(const char* text) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < -100000 || value > 100000)
        usage("a number was expected");
    return static_cast<int>(value);
}

int marks(const Shot& shot) {
    Box box;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            const uint8_t* p = shot.at(x, y);
            if (p[0] > 200 && p[1] < 80 && p[2] > 200)
                box.add(x, y);
        }
    if (box.empty())
        return 1;
    box.print();
    return 0;
}

int cells(const Shot& shot, char** arg) {
    const int left = number(arg[0]), top = number(arg[1]);
    const double cellWidth = std::strtod(arg[2], nullptr),
                 cellHeight = std::strtod(arg[3], nullptr);
    const int row = number(arg[4]), first = number(arg[5]), last = number(arg[6]);
    if (cellWidth <= 0 || cellHeight <= 0)
        usage("a cell's size must be positive");
    const int y = top + static_cast<int>((row - 0.5) * cellHeight);
    for (int column = first; column <= last; ++column) {
        const int x = left + static_cast<int>((column - 0.5) * cellWidth);
        if (x < 0 || y < 0 || x >= shot.width || y >= shot.height)
            usage("a cell outside the screenshot");
        const uint8_t* p = shot.at(x, y);
        std::printf("%s%02x%02x%02x", column == first ? "" : " ", p[0], p[1], p[2]);
    }
    std::printf("\n");
    return 0;
}

int lit(const Shot& shot, char** arg) {
    const int left = number(arg[0]), top = number(arg[1]);
    const int right = std::min(shot.width, left + number(arg[2]));
    const int bottom = std::min(shot.height, top + number(arg[3]));
    Box box;
    for (int y = std::max(0, top); y < bottom; ++y)
        for (int x = std::max(0, left); x < right; ++x) {
            const uint8_t* p = shot.at(x, y);
            if (p[0] > 48 || p[1] > 48 || p[2] > 48)
                box.add(x, y);
        }
    if (box.empty())
        std::printf("none\n");
    else
        box.print();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        usage("usage: screen_cells SHOT.ppm marks | cells L T W H ROW FIRST LAST | lit L T W H");
    const std::string command = argv[2];
    const Shot shot = readShot(argv[1]);
    if (command == "marks" && argc == 3)
        return marks(shot);
    if (command == "cells" && argc == 10)
        return cells(shot, argv + 3);
    if (command == "lit" && argc == 7)
        return lit(shot, argv + 3);
    usage("unknown command or wrong number of arguments");
}
