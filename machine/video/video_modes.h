#pragma once
#include <cstdint>

namespace machine {

// How a mode keeps its pixels in video memory.
enum class PixelLayout : uint8_t {
    Text,     // character and attribute bytes
    Cga4,     // 2 bits a pixel, even lines at 0000h and odd ones at 2000h
    Cga2,     // 1 bit a pixel, banked as Cga4
    Planar,   // 1 bit a pixel in each of four planes behind one window (EGA, VGA); on an
              // adapter without planes (the MCGA's 11h) the window is the one plane
    Linear8,  // a byte a pixel, through the DAC
};

// One BIOS video mode as the mode set lays it out.
struct VideoMode {
    uint8_t number;
    bool graphics;
    bool colour;          // false for the monochrome modes (7 and 0Fh)
    uint8_t columns;      // character columns
    uint8_t rows;         // character rows with the mode's own font
    uint16_t segment;     // where the mode's memory starts
    uint16_t pageSize;    // bytes of one display page
    uint8_t modeControl;  // BDA 0065h: the CGA/MDA mode control register value
    PixelLayout layout = PixelLayout::Text;
    uint16_t width = 0, height = 0;  // pixels of a graphics mode
    uint8_t charHeight = 0;          // a graphics mode's font; text modes take the scan lines'
};

// The mode's layout, or nullptr when the BIOS knows no such mode.
const VideoMode* findVideoMode(uint8_t number);

}  // namespace machine
