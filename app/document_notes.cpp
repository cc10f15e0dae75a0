/*
 * Builds the messages a user reads after a run, each ending in a line break. The one for a cut
 * document takes the loader's record of how far it got, gives the shown lines as one count or a
 * range, and then advises on memory: a size to try, or that even the most would not hold the text.
 */
#include "app/document_notes.h"

#include "app/host_options.h"

namespace app {

namespace {

// 6429087 as 6,429,087.
std::string grouped(uint64_t n) {
    std::string digits = std::to_string(n);
    // Commas go in from the right, so earlier positions stay valid: 6429087 gets one at 4, then at
    // 1. The position is signed because a number of one or two digits starts below zero.
    for (auto at = static_cast<ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<size_t>(at), ",");
    return digits;
}

// The memory the whole text would want, were its lines alike: what the shown part used (all
// of it) scaled to the whole, rounded up to a power of two; 0 beyond the most the PC can have.
uint64_t memoryWanted(uint64_t lines, uint64_t shown, uint32_t memory) {
    if (shown == 0)
        return 0;
    const double wanted =
        static_cast<double>(memory) * static_cast<double>(lines) / static_cast<double>(shown);
    uint64_t size = 1024 * 1024;
    // The tenth on top leaves a margin: 64M that showed half the lines wants 128M, times 1.1 is
    // 140.8M, so 256M. The loop stops at the first size past mostMemory.
    while (static_cast<double>(size) < wanted * 1.1 && size <= mostMemory)
        size *= 2;
    return size <= mostMemory ? size : 0;
}

}  // namespace

std::string noDocumentNote(const std::string& name, const std::string& folder) {
    return "docview: no document was shown: there is no " + name + " in " + folder +
           ".\ndocview FILE shows FILE in its place.\n";
}

std::string cutDocumentNote(const std::string& shownAs, const machine::MappedTextReading& reading,
                            uint32_t memory) {
    if (!reading.opened || reading.readWhole)
        return {};
    const uint64_t least = reading.linesBeforeLastRead;
    // The count within the reads is capped at the lines the text has.
    const uint64_t most =
        reading.linesWithinReads < reading.lines ? reading.linesWithinReads : reading.lines;
    const std::string shown =
        least == most ? grouped(least) : grouped(least) + " to " + grouped(most);
    std::string note = "docview: " + shownAs + " did not fit in the PC's " + memoryText(memory) +
                       " of memory: it showed the first " + shown + " of its " +
                       grouped(reading.lines) + " lines.\n";
    if (memory >= mostMemory)
        return note + "That is the most memory the PC can have (--memory 1G).\n";
    // Scaling from the lower count makes the estimate lean high rather than low.
    const uint64_t wanted = memoryWanted(reading.lines, least, memory);
    note += "--memory SIZE gives the PC more, up to " + memoryText(mostMemory);
    if (wanted != 0)
        return note + "; this file wants about --memory " +
               memoryText(static_cast<uint32_t>(wanted)) + ".\n";
    return note + ", which still holds only part of this file.\n";
}

}  // namespace app
