// The crunched screen decoder on any stream of any length, against a decoder written anew
// from the format's description (viewer/crunched_format.h). Two ways in:
// - decodeInto with a room of 0 to 8191 bytes, into a block of exactly that size on the host's
//   heap, so that the address sanitizer sees any byte written past the room;
// - decodeCrunchedScreen as docview calls it, into the virtual PC's memory at B800:0000 (the
//   colour text page) or at a place near the end of the first megabyte, the PC's memory filled
//   with a marker first: every cell the model writes holds its character and attribute where
//   the PC keeps what is stored (a long row that runs on past the text memory into the video
//   BIOS's ROM at C000h leaves the ROM as it was), and no other byte of the PC's memory, below
//   the destination or past the last cell or beyond the first megabyte, changes.
// The first byte chooses the way in and the place, the next two the room; the rest is the
// stream.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "headless/headless_host.h"
#include "machine/core/machine.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/support/test_machine.h"
#include "viewer/crunched_format.h"
#include "viewer/crunched_screen.h"

namespace {

constexpr uint8_t marker = 0xE5;
constexpr uint32_t addressSpaceEnd = 0x100000;
constexpr uint32_t rowBytes = 160;

// The cells a stream makes in a room of `room` bytes, as byte offsets from the destination: what
// the decoder must write (0-255) and leave alone (-1), up to the last byte it writes.
std::vector<int16_t> modelCells(const uint8_t* stream, size_t length, uint32_t room) {
    std::vector<int16_t> bytes;
    uint64_t rowStart = 0, output = 0;
    uint8_t attribute = 0;
    const auto put = [&](uint8_t character, uint32_t count) {
        for (uint32_t i = 0; i < count; ++i, output += 2) {
            if (output + 2 <= room) {
                if (bytes.size() < output + 2)
                    bytes.resize(output + 2, -1);
                bytes[output] = character;
                bytes[output + 1] = attribute;
            }
        }
    };
    size_t at = 0;
    while (at < length) {
        const uint8_t code = stream[at];
        if (code >= 32) {
            put(code, 1);
            at += 1;
        } else if (code <= 15) {
            attribute = static_cast<uint8_t>((attribute & 0xF0) | code);
            at += 1;
        } else if (code <= 23) {
            attribute =
                static_cast<uint8_t>((attribute & 0x80) | (code - 16) << 4 | (attribute & 0x0F));
            at += 1;
        } else if (code == 24) {
            rowStart += rowBytes;
            output = rowStart;
            at += 1;
        } else if (code == 25) {
            if (length - at < 2)
                break;
            put(' ', stream[at + 1] + 1u);
            at += 2;
        } else if (code == 26) {
            if (length - at < 3)
                break;
            put(stream[at + 2], stream[at + 1] + 1u);
            at += 3;
        } else if (code == 27) {
            attribute ^= 0x80;
            at += 1;
        } else {
            at += 1;  // 28 to 31
        }
    }
    return bytes;
}

void compare(const uint8_t* got, const std::vector<int16_t>& expected, const char* where) {
    for (size_t i = 0; i < expected.size(); ++i) {
        const int want = expected[i] < 0 ? marker : expected[i];
        if (got[i] != want)
            fuzz::fail("%s: byte %zu is %02X, not %02X", where, i, got[i], want);
    }
}

// Whether all `count` bytes hold the marker; memcmp in 4 KB steps, since the rest of the PC's
// memory is checked on every run.
bool allMarker(const uint8_t* bytes, size_t count) {
    static const std::vector<uint8_t> markers(4096, marker);
    for (size_t at = 0; at < count; at += markers.size()) {
        const size_t n = std::min(markers.size(), count - at);
        if (std::memcmp(bytes + at, markers.data(), n) != 0)
            return false;
    }
    return true;
}

void decodeIntoTheRoom(const uint8_t* stream, uint16_t length, uint32_t room) {
    // Exactly the room: a byte past it is outside the block.
    const std::unique_ptr<uint8_t[]> block(new uint8_t[room == 0 ? 1 : room]);
    std::memset(block.get(), marker, room);
    viewer::crunch::decodeInto(stream, length, block.get(), room);
    const std::vector<int16_t> cells = modelCells(stream, length, room);
    compare(block.get(), cells, "decodeInto");
    if (!allMarker(block.get() + cells.size(), room - cells.size()))
        fuzz::fail("decodeInto wrote past its last cell");
}

struct Bench {
    machine::HeadlessHost host;
    machine::Machine pc{testing_support::virtualConfig(), host};
    Bench() { std::memset(pc.memory(), marker, machine::Machine::memorySize); }
};

Bench& bench() {
    static Bench b;
    return b;
}

// Where the decoder writes into the PC: the colour text page, or one of the last 8 KB of the
// first megabyte.
uint32_t destinationOf(uint8_t choice, uint16_t offset) {
    if ((choice & 2) == 0)
        return 0xB8000;
    return addressSpaceEnd - 1 - (offset & 0x1FFF);
}

// The model's cells as the PC keeps them: a store into ROM or absent memory is lost.
void dropLostStores(const machine::Machine& pc, uint32_t destination, std::vector<int16_t>& cells) {
    for (size_t i = 0; i < cells.size(); ++i) {
        const machine::MemoryKind kind = pc.memoryKind(destination + static_cast<uint32_t>(i));
        if (kind == machine::MemoryKind::Rom || kind == machine::MemoryKind::Absent)
            cells[i] = -1;
    }
}

void decodeIntoThePc(const uint8_t* stream, uint16_t length, uint32_t destination) {
    Bench& b = bench();
    const uint16_t segment = static_cast<uint16_t>(destination >> 4);
    const uint16_t offset = static_cast<uint16_t>(destination & 15);
    b.pc.run([&] { viewer::decodeCrunchedScreen(stream, segment, offset, length); });

    std::vector<int16_t> cells = modelCells(stream, length, addressSpaceEnd - destination);
    dropLostStores(b.pc, destination, cells);
    compare(b.pc.memory() + destination, cells, "decodeCrunchedScreen");
    const uint32_t below = destination >= 4096 ? destination - 4096 : 0;
    const uint32_t past = destination + static_cast<uint32_t>(cells.size());
    if (!allMarker(b.pc.memory() + below, destination - below))
        fuzz::fail("decodeCrunchedScreen wrote below its destination %05X", destination);
    if (!allMarker(b.pc.memory() + past, machine::Machine::memorySize - past))
        fuzz::fail("decodeCrunchedScreen wrote past its last cell at %05X", past);
    // The marker back where the decoder wrote, for the next run.
    std::memset(b.pc.memory() + destination, marker, cells.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Bytes in(data, size);
    const uint8_t choice = in.byte();
    const uint16_t room = in.word();
    const size_t length = std::min<size_t>(in.left(), 0xFFFF);
    const auto* stream = reinterpret_cast<const uint8_t*>(in.rest().data());
    if ((choice & 1) == 0)
        decodeIntoTheRoom(stream, static_cast<uint16_t>(length), room & 0x1FFF);
    else
        decodeIntoThePc(stream, static_cast<uint16_t>(length), destinationOf(choice, room));
    return 0;
}
