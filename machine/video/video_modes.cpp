#include "machine/video/video_modes.h"

#include <array>

namespace machine {

namespace {

using L = PixelLayout;

// Mode control values: bit 0 80 columns, bit 1 graphics, bit 2 no colour burst, bit 3 video
// on, bit 4 640 pixels, bit 5 blink. The modes beyond the CGA's have no such register; for
// them this BIOS keeps 29h there.
constexpr std::array<VideoMode, 15> modes{{
    {0x00, false, true, 40, 25, 0xB800, 0x0800, 0x2C},
    {0x01, false, true, 40, 25, 0xB800, 0x0800, 0x28},
    {0x02, false, true, 80, 25, 0xB800, 0x1000, 0x2D},
    {0x03, false, true, 80, 25, 0xB800, 0x1000, 0x29},
    {0x04, true, true, 40, 25, 0xB800, 0x4000, 0x2A, L::Cga4, 320, 200, 8},
    {0x05, true, true, 40, 25, 0xB800, 0x4000, 0x2E, L::Cga4, 320, 200, 8},
    {0x06, true, true, 80, 25, 0xB800, 0x4000, 0x1E, L::Cga2, 640, 200, 8},
    {0x07, false, false, 80, 25, 0xB000, 0x1000, 0x29},
    {0x0D, true, true, 40, 25, 0xA000, 0x2000, 0x29, L::Planar, 320, 200, 8},
    {0x0E, true, true, 80, 25, 0xA000, 0x4000, 0x29, L::Planar, 640, 200, 8},
    {0x0F, true, false, 80, 25, 0xA000, 0x8000, 0x29, L::Planar, 640, 350, 14},
    {0x10, true, true, 80, 25, 0xA000, 0x8000, 0x29, L::Planar, 640, 350, 14},
    {0x11, true, true, 80, 30, 0xA000, 0xA000, 0x29, L::Planar, 640, 480, 16},
    {0x12, true, true, 80, 30, 0xA000, 0xA000, 0x29, L::Planar, 640, 480, 16},
    {0x13, true, true, 40, 25, 0xA000, 0xFA00, 0x29, L::Linear8, 320, 200, 8},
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
