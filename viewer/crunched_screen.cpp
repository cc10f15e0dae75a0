#include "viewer/crunched_screen.h"

#include "runtime/system.h"
#include "viewer/crunched_format.h"

namespace viewer {

namespace {
constexpr uint32_t addressSpaceEnd = 0x100000;

// Bytes that may be written from p to the end of the address space; 0 for a pointer elsewhere.
uint32_t roomFrom(const uint8_t* p) {
    uint16_t segment = 0, offset = 0;
    if (!rt::realAddress(p, segment, offset))
        return 0;
    const uint32_t linear = (static_cast<uint32_t>(segment) << 4) + offset;
    return linear < addressSpaceEnd ? addressSpaceEnd - linear : 0;
}
}  // namespace

void decodeCrunchedScreen(const uint8_t* source, uint8_t* destination, uint16_t length) {
    if (length == 0)
        return;
    crunch::decodeInto(source, length, destination, roomFrom(destination));
}

}  // namespace viewer
