#pragma once
#include <cstdint>

// The crunched screen format: a byte stream of characters mixed with one-byte codes for colour
// changes, row changes and runs, for an 80-column text page. The build-time encoder
// (tools/crunch_art) and the viewer's decoder share this header, so both read the format the
// same way.
namespace viewer::crunch {

constexpr uint8_t foregroundCode = 0;    // 0-15: foreground colour
constexpr uint8_t backgroundCode = 16;   // 16-23: background colour (code - 16)
constexpr uint8_t nextRowCode = 24;      // output to the start of the next row
constexpr uint8_t spaceRunCode = 25;     // n: n + 1 spaces
constexpr uint8_t charRunCode = 26;      // n, c: n + 1 copies of c, whatever c is
constexpr uint8_t blinkToggleCode = 27;  // flips attribute bit 7
constexpr uint8_t firstCharacter = 32;   // 32-255 stand for themselves; 28-31 do nothing

constexpr uint16_t rowBytes = 160;  // 80 cells of character and attribute
constexpr uint16_t longestRun = 256;

// Decodes `length` stream bytes into cells, handing each one to `put(offset, character,
// attribute)` with its byte offset from the start of the page; only cells whose two bytes lie
// within the first `room` bytes are handed over. Cells that fall outside the room are dropped
// but still move the output on, so a destination that is too small never changes where the
// other cells go. A stream whose last code lacks its operands stops before that code, since
// what it would have written is unknown.
template <class PutCell>
void decodeCells(const uint8_t* source, uint16_t length, uint32_t room, PutCell put) {
    uint32_t rowStart = 0, output = 0;
    uint8_t attribute = 0;
    auto store = [&](uint8_t character, uint32_t count) {
        for (uint32_t i = 0; i < count; ++i, output += 2) {
            if (output >= room || room - output < 2)
                continue;
            put(output, character, attribute);
        }
    };
    uint32_t at = 0;
    while (at < length) {
        const uint8_t code = source[at];
        const uint32_t left = length - at;
        if (code >= firstCharacter) {
            store(code, 1);
            at += 1;
        } else if (code < backgroundCode) {
            attribute = static_cast<uint8_t>((attribute & 0xF0) | code);
            at += 1;
        } else if (code < nextRowCode) {
            attribute = static_cast<uint8_t>((attribute & 0x8F) | ((code - backgroundCode) << 4));
            at += 1;
        } else if (code == nextRowCode) {
            rowStart += rowBytes;
            output = rowStart;
            at += 1;
        } else if (code == spaceRunCode) {
            if (left < 2)
                return;
            store(' ', source[at + 1] + 1u);
            at += 2;
        } else if (code == charRunCode) {
            if (left < 3)
                return;
            store(source[at + 2], source[at + 1] + 1u);
            at += 3;
        } else if (code == blinkToggleCode) {
            attribute ^= 0x80;
            at += 1;
        } else {
            at += 1;
        }
    }
}

// The same into the cells at `destination`, of which `room` bytes may be written.
inline void decodeInto(const uint8_t* source, uint16_t length, uint8_t* destination,
                       uint32_t room) {
    decodeCells(source, length, room, [destination](uint32_t at, uint8_t character, uint8_t attr) {
        destination[at] = character;
        destination[at + 1] = attr;
    });
}

}  // namespace viewer::crunch
