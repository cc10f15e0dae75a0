#include "viewer/crunched_screen.h"

#include "runtime/system.h"
#include "viewer/crunched_format.h"

namespace viewer {

namespace {
constexpr uint32_t addressSpaceEnd = 0x100000;
}  // namespace

void decodeCrunchedScreen(const uint8_t* source, uint16_t segment, uint16_t offset,
                          uint16_t length) {
    const uint32_t start = (static_cast<uint32_t>(segment) << 4) + offset;
    if (length == 0 || start >= addressSpaceEnd)
        return;
    // Stored by linear address, so that a page near the top of a segment goes on past it.
    crunch::decodeCells(source, length, addressSpaceEnd - start,
                        [start](uint32_t at, uint8_t character, uint8_t attribute) {
                            const uint32_t a = start + at;
                            rt::writeFar(static_cast<uint16_t>(a >> 4),
                                         static_cast<uint16_t>(a & 15), character);
                            rt::writeFar(static_cast<uint16_t>((a + 1) >> 4),
                                         static_cast<uint16_t>((a + 1) & 15), attribute);
                        });
}

}  // namespace viewer
