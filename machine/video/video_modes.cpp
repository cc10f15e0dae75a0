#include "machine/video/video_modes.h"

#include <array>

namespace machine {

namespace {

// Mode control values: bit 0 80 columns, bit 1 graphics, bit 2 no colour burst, bit 3 video
// on, bit 5 blink. Graphics modes go into this table as they are built (04h-06h, 0Dh-13h).
constexpr std::array<VideoMode, 5> modes{{
    {0x00, false, true, 40, 25, 0xB800, 0x0800, 0x2C},
    {0x01, false, true, 40, 25, 0xB800, 0x0800, 0x28},
    {0x02, false, true, 80, 25, 0xB800, 0x1000, 0x2D},
    {0x03, false, true, 80, 25, 0xB800, 0x1000, 0x29},
    {0x07, false, false, 80, 25, 0xB000, 0x1000, 0x29},
}};

}  // namespace

const VideoMode* findVideoMode(uint8_t number) {
    for (const auto& m : modes) {
        if (m.number == number)
            return &m;
    }
    return nullptr;
}

}  // namespace machine
