#include "viewer/credit_line.h"

#include <cstdint>
#include <string_view>

#include "runtime/console.h"

namespace viewer {

namespace {
constexpr uint8_t white = 15, yellow = 14, lightRed = 12, lightGrey = 7;

// The colour of letter i of a name of n letters: the ends white, their neighbours yellow,
// the middle light red.
uint8_t nameLetterColour(size_t i, size_t n) {
    const size_t fromEnd = n - 1 - i;
    if (i == 0 || fromEnd == 0)
        return white;
    if (i == 1 || fromEnd == 1)
        return yellow;
    return lightRed;
}

// Writes a name as runs of letters that share a colour.
void writeName(std::string_view name) {
    size_t start = 0;
    while (start < name.size()) {
        const uint8_t colour = nameLetterColour(start, name.size());
        size_t end = start + 1;
        while (end < name.size() && nameLetterColour(end, name.size()) == colour)
            ++end;
        rt::textColor(colour);
        rt::write(name.substr(start, end - start));
        start = end;
    }
}

void writePlain(std::string_view text, uint8_t colour) {
    rt::textColor(colour);
    rt::write(text);
}
}  // namespace

void writeCreditLine() {
    writeName("MoRPHaXiS");
    writePlain(" Doc Viewer.  Coding and ANSI by ", lightGrey);
    writeName("gLiMmErEd");
    writePlain(" ", white);
    writeName("sHaDoWs");
    writePlain(".", white);
    rt::writeLn();
}

}  // namespace viewer
