#include "picshow/display.h"

#include "picshow/image_layout.h"
#include "picshow/pc.h"

// The display code keeps its state where the load image keeps its working storage, and reads
// the header, the palette and the picture data from the image: everything through the one
// segment of the program, as the layout gives it.
namespace picshow {

namespace {

namespace at = layout;

// Adapter codes.
constexpr uint16_t cga = 1, ega = 3, hercules = 7, vga = 9, noAdapter = 0xFFFF;

constexpr uint8_t videoBios = 0x10, keyboardBios = 0x16, timerBios = 0x1A, dos = 0x21;
constexpr uint16_t romSegment = 0xC000, romSignature = 0xAA55;
constexpr uint16_t monoSegment = 0xB000, colourSegment = 0xB800, graphicsSegment = 0xA000;

// Hercules ports.
constexpr uint16_t crtcIndex = 0x3B4, crtcData = 0x3B5, modeControl = 0x3B8, crtStatus = 0x3BA,
                   configSwitch = 0x3BF;
constexpr uint8_t verticalSync = 0x80;
// EGA and VGA ports.
constexpr uint16_t sequencerIndex = 0x3C4, sequencerData = 0x3C5, mapMask = 0x02;
constexpr uint16_t pelMask = 0x3C6, dacWriteIndex = 0x3C8, dacData = 0x3C9;

constexpr uint8_t runMark = 0xC0, runCount = 0x3F;

int16_t colourDepth() {
    return static_cast<int16_t>(imageWord(at::colourDepth));
}

// Depths 1 and above 4 keep a line in one plane; 2 to 4 in that many bit planes.
bool planar(int16_t depth) {
    return depth >= 2 && depth <= 4;
}

// A BIOS or DOS service with the registers it takes, the others zero; `pointer` is an offset
// into the program's own image, in DS:DX for DOS and in ES:DI for the BIOS. Gives back AX.
[[gnu::noinline]] uint16_t service(uint8_t vector, uint16_t ax, uint16_t bx = 0,
                                   uint16_t pointer = 0) {
    Registers r;
    r.ax = ax;
    r.bx = bx;
    r.dx = r.di = pointer;
    r.ds = r.es = programSegment();
    interrupt(vector, r);
    return r.ax;
}

uint8_t videoMode() {
    return static_cast<uint8_t>(service(videoBios, 0x0F00));
}

void setVideoMode(uint8_t mode) {
    service(videoBios, mode);
}

uint32_t biosTicks() {
    Registers r;
    interrupt(timerBios, r);
    return static_cast<uint32_t>(r.cx) << 16 | r.dx;
}

// ---- detection --------------------------------------------------------------------------

// Sixteen words of 55AAh and AA55h by turns, each read back at once; they stay where they
// were written.
bool videoMemoryPresent(uint16_t segment) {
    bool present = true;
    for (uint16_t i = 0; i < 16; ++i) {
        const uint16_t pattern = (i & 1) == 0 ? 0x55AA : 0xAA55;
        pokeWord(segment, static_cast<uint16_t>(i * 2), pattern);
        if (peekWord(segment, static_cast<uint16_t>(i * 2)) != pattern)
            present = false;
    }
    return present;
}

// A Hercules card's status shows the vertical sync in bit 7; a monochrome adapter's does not
// move. One whole timer tick is long enough to see it, so the watch ends with the second
// tick: the first may all but have run out when it starts, in the card's retrace.
bool herculesPresent() {
    uint32_t last = biosTicks();
    setImageWord(at::herculesTicks, static_cast<uint16_t>(last));
    setImageWord(at::herculesTicks + 2, static_cast<uint16_t>(last >> 16));
    bool ticked = false;
    for (;;) {
        if ((portIn(crtStatus) & verticalSync) != 0)
            return true;
        const uint32_t now = biosTicks();
        if (now != last) {
            if (ticked)
                return false;
            ticked = true;
            last = now;
        }
    }
}

uint16_t herculesOrNone() {
    return herculesPresent() ? hercules : noAdapter;
}

// The modes the BIOS's static functionality table offers, through video service 1Bh; false
// when the BIOS has no such service.
bool functionalityTable(uint8_t (&modes)[3]) {
    if (static_cast<uint8_t>(service(videoBios, 0x1B00, 0, at::stateBuffer)) != 0x1B)
        return false;
    const uint16_t tableOffset = imageWord(at::stateBuffer);
    const uint16_t tableSegment = imageWord(at::stateBuffer + 2);
    for (uint16_t i = 0; i < 3; ++i)
        modes[i] = peekByte(tableSegment, static_cast<uint16_t>(tableOffset + i));
    return true;
}

uint16_t detectAdapter() {
    if (peekWord(romSegment, 0) != romSignature) {
        if (videoMemoryPresent(monoSegment))
            return herculesOrNone();
        return videoMemoryPresent(colourSegment) ? cga : noAdapter;
    }
    uint8_t modes[3] = {};
    if (!functionalityTable(modes))
        return videoMode() == 7 ? herculesOrNone() : ega;
    const bool offers07 = (modes[0] & 0x80) != 0, offers0F = (modes[1] & 0x80) != 0;
    const bool offers10 = (modes[2] & 0x01) != 0, offers11 = (modes[2] & 0x02) != 0;
    if (videoMode() == 7 && offers07)
        return herculesOrNone();
    if (offers11)
        return vga;
    if (offers0F && offers10)
        return ega;
    return cga;
}

// ---- mode set-up --------------------------------------------------------------------------

// A graphics mode as the set-up makes it: the BIOS mode that sets it (or none, for the
// Hercules card, programmed through its ports), its screen, and how its lines lie in video
// memory: consecutive lines in `banks` banks 2000h apart, taking the lines in turn.
struct Mode {
    uint8_t bios;
    uint16_t width, lines, bytesPerLine, segment, banks;
};
constexpr uint8_t programmed = 0xFF;
constexpr Mode cgaMode{0x06, 640, 200, 80, colourSegment, 2};
constexpr Mode egaMode{0x10, 640, 350, 80, graphicsSegment, 1};
constexpr Mode vgaPlanarMode{0x12, 640, 480, 80, graphicsSegment, 1};
constexpr Mode vgaColourMode{0x13, 320, 200, 320, graphicsSegment, 1};
constexpr Mode herculesMode{programmed, 720, 348, 90, monoSegment, 4};

// The mode for this adapter and depth, or none when the adapter cannot show the picture.
const Mode* modeFor(uint16_t adapter, int16_t depth) {
    if (depth < 1)
        return nullptr;
    switch (adapter) {
        case cga:
            return depth == 1 ? &cgaMode : nullptr;
        case ega:
            return depth <= 4 ? &egaMode : nullptr;
        case vga:
            return depth <= 4 ? &vgaPlanarMode : &vgaColourMode;
        case hercules:
            return depth == 1 ? &herculesMode : nullptr;
        default:
            return nullptr;
    }
}

void recordScreen(const Mode& m) {
    setImageWord(at::screenWidth, m.width);
    setImageWord(at::screenHeight, m.lines);
    setImageWord(at::screenBytesPerLine, m.bytesPerLine);
    setImageWord(at::videoSegment, m.segment);
    for (uint16_t y = 0; y < m.lines; ++y) {
        const uint16_t offset =
            static_cast<uint16_t>((y / m.banks) * m.bytesPerLine + (y % m.banks) * 0x2000);
        setImageWord(static_cast<uint16_t>(at::lineAddressTable + 2 * y), offset);
    }
}

// A palette entry's component as the EGA's two bits of it: none, the third, two thirds, full.
uint8_t egaBits(uint8_t intensity, uint8_t low, uint8_t high) {
    if (intensity < 52)
        return 0;
    if (intensity < 120)
        return low;
    if (intensity < 188)
        return high;
    return static_cast<uint8_t>(low | high);
}

void loadEgaPalette() {
    for (uint8_t i = 0; i < 16; ++i) {
        const uint16_t entry = static_cast<uint16_t>(at::paletteTable + 3 * i);
        const uint8_t value = static_cast<uint8_t>(egaBits(imageByte(entry), 0x20, 0x04) |
                                                   egaBits(imageByte(entry + 1), 0x10, 0x02) |
                                                   egaBits(imageByte(entry + 2), 0x08, 0x01));
        service(videoBios, 0x1000, static_cast<uint16_t>(value << 8 | i));
    }
}

void loadVgaPalette() {
    portOut(pelMask, 0xFF);
    for (uint16_t i = 0; i < at::paletteEntries; ++i) {
        const uint16_t entry = static_cast<uint16_t>(at::paletteTable + 3 * i);
        portOut(dacWriteIndex, static_cast<uint8_t>(i));
        portOut(dacData, static_cast<uint8_t>(imageByte(entry) / 4));
        portOut(dacData, static_cast<uint8_t>(imageByte(entry + 1) / 4));
        portOut(dacData, static_cast<uint8_t>(imageByte(entry + 2) / 4));
    }
}

void fillVideoMemory(uint16_t words, uint16_t value) {
    for (uint16_t i = 0; i < words; ++i)
        pokeWord(monoSegment, static_cast<uint16_t>(i * 2), value);
}

void waitForRetrace() {
    while ((portIn(crtStatus) & verticalSync) == 0) {
    }
    while ((portIn(crtStatus) & verticalSync) != 0) {
    }
}

// The Hercules card has no BIOS mode: its 6845 is programmed through the ports, its memory
// cleared and the display switched on at a vertical retrace.
struct HerculesSetting {
    uint8_t config, modeOff;
    uint16_t registers, fillWords, fillValue;
    uint8_t modeOn;
};
constexpr HerculesSetting herculesGraphics{0x01,   0x02,   at::herculesGraphicsRegisters,
                                           0x4000, 0x0000, 0x0A};
constexpr HerculesSetting herculesText{0x00, 0x20, at::herculesTextRegisters, 0x2000, 0x0720, 0x28};

void programHercules(const HerculesSetting& h) {
    portOut(configSwitch, h.config);
    portOut(modeControl, h.modeOff);
    disableInterrupts();
    for (uint8_t i = 0; i < 12; ++i) {
        portOut(crtcIndex, i);
        portOut(crtcData, imageByte(static_cast<uint16_t>(h.registers + i)));
    }
    fillVideoMemory(h.fillWords, h.fillValue);
    waitForRetrace();
    portOut(modeControl, h.modeOn);
    enableInterrupts();
}

// For the BIOS's modes the line table first, then the mode, then the palette; a depth-1
// picture keeps the BIOS's palette.
void setUpMode(const Mode& m, int16_t depth) {
    if (m.bios == programmed) {
        programHercules(herculesGraphics);
        recordScreen(m);
        return;
    }
    recordScreen(m);
    setVideoMode(m.bios);
    if (m.bios == vgaColourMode.bios)
        loadVgaPalette();
    else if (depth != 1)  // modes 10h and 12h: the CGA's takes depth 1 only
        loadEgaPalette();
}

// ---- drawing ------------------------------------------------------------------------------

// One plane line of run-length data into the line at `destination`: bytes past the copy
// length are decoded and not written, what a run has left at the line's end is dropped, and a
// run of count 0 writes nothing. The data ends with its segment: once the line has read the
// segment's last byte it stops and sets `ended`, so that no data, however made, keeps the
// decoder going. Gives how many data bytes it took.
uint16_t decodePlaneLine(uint16_t source, uint16_t destination, bool& ended) {
    const uint16_t sourceSegment = imageWord(at::sourceSegment);
    const uint16_t videoSegment = imageWord(at::videoSegment);
    const uint16_t length = imageWord(at::planeLineLength);
    const uint16_t copy = imageWord(at::copyLength);
    uint16_t next = source, position = 0;
    while (position < length && !ended) {
        uint8_t value = peekByte(sourceSegment, next++);
        uint16_t count = 1;
        if (value >= runMark) {
            if (next == 0) {
                ended = true;
                break;
            }
            count = value & runCount;
            value = peekByte(sourceSegment, next++);
        }
        ended = next == 0;
        for (; count > 0; --count, ++position) {
            if (position < copy)
                pokeByte(videoSegment, static_cast<uint16_t>(destination + position), value);
        }
    }
    return static_cast<uint16_t>(next - source);
}

void copyPlaneLine(uint16_t source, uint16_t destination) {
    const uint16_t sourceSegment = imageWord(at::sourceSegment);
    const uint16_t videoSegment = imageWord(at::videoSegment);
    const uint16_t copy = imageWord(at::copyLength);
    for (uint16_t i = 0; i < copy; ++i)
        pokeByte(videoSegment, static_cast<uint16_t>(destination + i),
                 peekByte(sourceSegment, static_cast<uint16_t>(source + i)));
}

// One plane line from the source, raw or run-length; gives how many data bytes it took.
uint16_t planeLine(uint16_t source, uint16_t destination, bool runLength, bool& ended) {
    if (runLength)
        return decodePlaneLine(source, destination, ended);
    copyPlaneLine(source, destination);
    return imageWord(at::planeLineLength);
}

void selectPlanes(uint8_t planes) {
    portOut(sequencerIndex, mapMask);
    portOut(sequencerData, planes);
}

void drawPicture(int16_t depth) {
    const bool runLength = imageWord(at::dataEncoding) == at::runLengthEncoded;
    const uint16_t planeLength = planar(depth)
                                     ? static_cast<uint16_t>((imageWord(at::pictureWidth) + 7) / 8)
                                     : imageWord(at::bytesPerLine);
    const uint16_t screenBytes = imageWord(at::screenBytesPerLine);
    setImageWord(at::planeLineLength, planeLength);
    setImageWord(at::copyLength, planeLength < screenBytes ? planeLength : screenBytes);
    setImageWord(at::sourceAdvance, planar(depth) ? static_cast<uint16_t>(depth * planeLength)
                                                  : imageWord(at::bytesPerLine));
    setImageWord(at::sourceOffset, imageWord(at::dataOffset));
    setImageWord(at::sourceSegment, programSegment());

    const uint16_t lines = imageWord(at::screenHeight);
    const uint16_t height = imageWord(at::pictureHeight);
    bool ended = false;
    for (uint16_t y = 0; y < lines && y < height && !ended; ++y) {
        setImageWord(at::currentLine, y);
        const uint16_t destination = imageWord(static_cast<uint16_t>(at::lineAddressTable + 2 * y));
        const uint16_t source = imageWord(at::sourceOffset);
        uint16_t taken = 0;
        if (!planar(depth)) {
            taken = planeLine(source, destination, runLength, ended);
        } else {
            for (int16_t k = 0; k < depth && !ended; ++k) {
                selectPlanes(static_cast<uint8_t>(1 << k));
                taken =
                    static_cast<uint16_t>(taken + planeLine(static_cast<uint16_t>(source + taken),
                                                            destination, runLength, ended));
            }
            selectPlanes(0x0F);
        }
        // Folded into the segment before it moves on, so the data may pass 64 KB.
        const uint16_t segment = static_cast<uint16_t>(imageWord(at::sourceSegment) + source / 16);
        setImageWord(at::sourceSegment, segment);
        setImageWord(at::sourceOffset,
                     static_cast<uint16_t>(source % 16 +
                                           (runLength ? taken : imageWord(at::sourceAdvance))));
    }
}

// ---- the end ------------------------------------------------------------------------------

void waitForKey() {
    service(keyboardBios, 0);
}

void restoreTextMode(uint16_t adapter) {
    if (adapter == hercules) {
        programHercules(herculesText);
        setVideoMode(0x07);
        return;
    }
    setVideoMode(0x03);
}

void writeMessage(uint16_t offset) {
    service(dos, 0x0900, 0, offset);
}

void exitWith(uint8_t code) {
    service(dos, static_cast<uint16_t>(0x4C00 | code));
}

}  // namespace

void showPicture() {
    setImageWord(at::dataOffset, at::dataOffsetFor(codeEnd()));
    const uint16_t adapter = detectAdapter();
    setImageWord(at::adapterCode, adapter);
    if (adapter == noAdapter) {
        writeMessage(at::noAdapterMessage);
        return exitWith(1);
    }
    const int16_t depth = colourDepth();
    const Mode* mode = modeFor(adapter, depth);
    if (mode == nullptr) {
        writeMessage(at::wrongAdapterMessage);
        return exitWith(2);
    }
    setUpMode(*mode, depth);
    drawPicture(depth);
    waitForKey();
    restoreTextMode(adapter);
    exitWith(0);
}

}  // namespace picshow
