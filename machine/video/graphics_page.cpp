#include "machine/video/graphics_page.h"

#include <array>

#include "machine/core/machine.h"
#include "machine/video/video_adapter.h"
#include "machine/video/video_modes.h"

namespace machine {

namespace {

constexpr uint32_t herculesPage0 = 0xB0000, herculesPage1 = 0xB8000;
constexpr int herculesWidth = 720, herculesHeight = 348, herculesBytesPerLine = 90;
constexpr uint32_t bankBytes = 0x2000;

// The eight pixels of a byte, leftmost (bit 7) first, as bit 0 of eight bytes: four planes
// combine into eight 4-bit pixels with three shifts and ors.
constexpr std::array<uint64_t, 256> spreadBits() {
    std::array<uint64_t, 256> t{};
    for (int b = 0; b < 256; ++b) {
        for (int k = 0; k < 8; ++k)
            t[b] |= static_cast<uint64_t>((b >> (7 - k)) & 1) << (8 * k);
    }
    return t;
}
constexpr std::array<uint64_t, 256> spread = spreadBits();

void start(GraphicsPicture& into, int width, int height) {
    into.width = width;
    into.height = height;
    into.pixels.resize(static_cast<size_t>(width) * height);
}

// One bit a pixel: the Hercules card, the CGA's 640x200, the MCGA's 640x480. `lineAt` gives
// the address of a line's first byte.
template <class LineAt>
void oneBitPixels(const Machine& m, GraphicsPicture& into, Rgb off, Rgb on, LineAt lineAt) {
    Rgb* out = into.pixels.data();
    for (int y = 0; y < into.height; ++y) {
        const uint32_t line = lineAt(y);
        for (int xb = 0; xb < into.width / 8; ++xb) {
            const uint8_t b = m.peek8(line + static_cast<uint32_t>(xb));
            for (int k = 7; k >= 0; --k)
                *out++ = ((b >> k) & 1) != 0 ? on : off;
        }
    }
}

uint32_t cgaLine(uint32_t base, int y, uint32_t bytesPerLine) {
    return base + (static_cast<uint32_t>(y) & 1) * bankBytes +
           (static_cast<uint32_t>(y) >> 1) * bytesPerLine;
}

// Black, and the shade of normal text: a graphics pixel drives the video without the
// intensity. With the video off the card shows nothing.
void herculesPicture(const Machine& m, const AdapterRegisters& r, GraphicsPicture& into) {
    start(into, herculesWidth, herculesHeight);
    const Rgb off = textColour(m, 0);
    const Rgb on = (r.modeControl & modectl::videoOn) != 0 ? textColour(m, 7) : off;
    const bool page1 = (r.modeControl & modectl::herculesPage2) != 0 &&
                       (r.herculesConfig & herccfg::allowPage2) != 0;
    const uint32_t base = page1 ? herculesPage1 : herculesPage0;
    oneBitPixels(m, into, off, on, [base](int y) {
        const auto line = static_cast<uint32_t>(y);
        return base + (line & 3) * bankBytes + (line >> 2) * herculesBytesPerLine;
    });
}

// The CGA's colours for its own modes, as the CGA and the MCGA take them from the colour
// select and mode control registers: 320x200 shows the background (bits 0-3) and one of the
// sets green, red, brown or cyan, magenta, white (bit 5), bright with bit 4, or cyan, red,
// white without the colour burst; 640x200 shows black and the colour of bits 0-3.
std::array<uint8_t, 4> cgaColours(const AdapterRegisters& r, PixelLayout layout) {
    const uint8_t select = r.colourSelect;
    if (layout != PixelLayout::Cga4)
        return {0, static_cast<uint8_t>(select & 0x0F), 0, 0};
    const uint8_t bright = (select & 0x10) != 0 ? 8 : 0;
    std::array<uint8_t, 3> set{2, 4, 6};
    if ((r.modeControl & modectl::monochrome) != 0)
        set = {3, 4, 7};
    else if ((select & 0x20) != 0)
        set = {3, 5, 7};
    return {static_cast<uint8_t>(select & 0x0F), static_cast<uint8_t>(set[0] | bright),
            static_cast<uint8_t>(set[1] | bright), static_cast<uint8_t>(set[2] | bright)};
}

// 04h-06h at B800h: two banks of 2000h, even lines in the first.
void cgaPicture(const Machine& m, const VideoAdapter& a, const VideoMode& mode,
                GraphicsPicture& into) {
    start(into, mode.width, mode.height);
    std::array<Rgb, 4> lut{};
    const std::array<uint8_t, 4> cga = cgaColours(a.registers(), mode.layout);
    for (uint8_t i = 0; i < 4; ++i) {
        lut[i] = a.traits().attributeController
                     ? paletteValueColour(m, m.video().attributePalette[i], true)
                     : textColour(m, cga[i]);
    }
    const uint32_t base = linearAddress(mode.segment, 0);
    if (mode.layout == PixelLayout::Cga2) {
        oneBitPixels(m, into, lut[0], lut[1], [base](int y) { return cgaLine(base, y, 80); });
        return;
    }
    Rgb* out = into.pixels.data();
    for (int y = 0; y < into.height; ++y) {
        const uint32_t line = cgaLine(base, y, 80);
        for (uint32_t xb = 0; xb < 80; ++xb) {
            const uint8_t b = m.peek8(line + xb);
            for (int k = 6; k >= 0; k -= 2)
                *out++ = lut[(b >> k) & 3];
        }
    }
}

// 0Dh-12h on an EGA or VGA: a bit from each plane the colour plane enable lets through makes
// the palette register's number.
void planarPicture(const Machine& m, const VideoAdapter& a, const VideoMode& mode,
                   GraphicsPicture& into) {
    start(into, mode.width, mode.height);
    const VideoState& v = m.video();
    const uint8_t shown =
        a.registers().attributeExtra[attr::colourPlaneEnable - attr::modeControl] & 0x0F;
    const bool rgbi = mode.height <= 200;
    std::array<Rgb, 16> lut{};
    for (uint8_t i = 0; i < 16; ++i)
        lut[i] = paletteValueColour(m, v.attributePalette[i & shown], rgbi);
    const PlanarMemory& planes = a.planes();
    const uint8_t* p0 = planes.plane(0);
    const uint8_t* p1 = planes.plane(1);
    const uint8_t* p2 = planes.plane(2);
    const uint8_t* p3 = planes.plane(3);
    const auto bytesPerLine = static_cast<uint32_t>(mode.width / 8);
    Rgb* out = into.pixels.data();
    for (int y = 0; y < into.height; ++y) {
        const uint32_t line = v.pageStart + static_cast<uint32_t>(y) * bytesPerLine;
        for (uint32_t xb = 0; xb < bytesPerLine; ++xb) {
            const uint32_t at = (line + xb) & (PlanarMemory::planeBytes - 1);
            const uint64_t pixels =
                spread[p0[at]] | spread[p1[at]] << 1 | spread[p2[at]] << 2 | spread[p3[at]] << 3;
            for (int k = 0; k < 8; ++k)
                *out++ = lut[(pixels >> (8 * k)) & 0x0F];
        }
    }
}

// 13h: a byte a pixel, through the DAC.
void bytePicture(const Machine& m, const VideoMode& mode, GraphicsPicture& into) {
    start(into, mode.width, mode.height);
    std::array<Rgb, 256> lut{};
    for (int i = 0; i < 256; ++i)
        lut[i] = dacColour(m, static_cast<uint8_t>(i));
    const uint32_t base = linearAddress(mode.segment, 0);
    const size_t count = into.pixels.size();
    for (size_t i = 0; i < count; ++i)
        into.pixels[i] = lut[m.peek8(base + static_cast<uint32_t>(i))];
}

}  // namespace

bool readGraphicsPicture(const Machine& m, GraphicsPicture& into) {
    const VideoState& v = m.video();
    const VideoAdapter& a = m.videoAdapter();
    const VideoMode* mode = findVideoMode(v.mode);
    if (v.graphics && a.traits().hercules) {
        herculesPicture(m, a.registers(), into);
        return true;
    }
    if (!v.graphics || mode == nullptr || !mode->graphics) {
        into.width = into.height = 0;
        into.pixels.clear();
        return false;
    }
    switch (mode->layout) {
        case PixelLayout::Cga4:
        case PixelLayout::Cga2:
            cgaPicture(m, a, *mode, into);
            break;
        case PixelLayout::Planar:
            if (a.planes().active()) {
                planarPicture(m, a, *mode, into);
            } else {  // the MCGA's 640x480: one plane, in the CGA's two colours
                start(into, mode->width, mode->height);
                const std::array<uint8_t, 4> cga = cgaColours(a.registers(), PixelLayout::Cga2);
                const uint32_t base = linearAddress(mode->segment, 0);
                oneBitPixels(m, into, textColour(m, cga[0]), textColour(m, cga[1]),
                             [base](int y) { return base + static_cast<uint32_t>(y) * 80; });
            }
            break;
        case PixelLayout::Linear8:
            bytePicture(m, *mode, into);
            break;
        case PixelLayout::Text:
            break;
    }
    return true;
}

}  // namespace machine
