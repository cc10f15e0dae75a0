#pragma once
#include <cstdint>

namespace machine {

// One BIOS video mode as the mode set lays it out.
struct VideoMode {
    uint8_t number;
    bool graphics;
    bool colour;          // false for the monochrome modes (7, and 0Fh later)
    uint8_t columns;      // character columns
    uint8_t rows;         // character rows with the mode's own font
    uint16_t segment;     // where the mode's memory starts
    uint16_t pageSize;    // bytes of one display page
    uint8_t modeControl;  // BDA 0065h: the CGA/MDA mode control register value
};

// The mode's layout, or nullptr when the BIOS knows no such mode.
const VideoMode* findVideoMode(uint8_t number);

}  // namespace machine
