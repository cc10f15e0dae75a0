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

uint16_t image(uint16_t offset) {
    return peekWord(programSegment(), offset);
}

void setImage(uint16_t offset, uint16_t value) {
    pokeWord(programSegment(), offset, value);
}

uint8_t imageByte(uint16_t offset) {
    return peekByte(programSegment(), offset);
}

int16_t colourDepth() {
    return static_cast<int16_t>(image(at::colourDepth));
}

// Depths 1 and above 4 keep a line in one plane; 2 to 4 in that many bit planes.
bool planar(int16_t depth) {
    return depth >= 2 && depth <= 4;
}

uint8_t videoMode() {
    Registers r;
    r.ax = 0x0F00;
    interrupt(videoBios, r);
    return r.al();
}

void setVideoMode(uint8_t mode) {
    Registers r;
    r.ax = mode;
    interrupt(videoBios, r);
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
// move. One timer tick is long enough to see it.
bool herculesPresent() {
    const uint32_t start = biosTicks();
    setImage(at::herculesTicks, static_cast<uint16_t>(start));
    setImage(at::herculesTicks + 2, static_cast<uint16_t>(start >> 16));
    for (;;) {
        if ((portIn(crtStatus) & verticalSync) != 0)
            return true;
        if (biosTicks() != start)
            return false;
    }
}

uint16_t herculesOrNone() {
    return herculesPresent() ? hercules : noAdapter;
}

// The modes the BIOS's static functionality table offers, through video service 1Bh; false
// when the BIOS has no such service.
bool functionalityTable(uint8_t (&modes)[3]) {
    Registers r;
    r.ax = 0x1B00;
    r.es = programSegment();
    r.di = at::stateBuffer;
    interrupt(videoBios, r);
    if (r.al() != 0x1B)
        return false;
    const uint16_t tableOffset = image(at::stateBuffer);
    const uint16_t tableSegment = image(at::stateBuffer + 2);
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

// How a mode lays out its lines: consecutive lines `stride` bytes apart within a bank, and
// `banks` banks 2000h apart taking the lines in turn.
struct Geometry {
    uint16_t width, lines, bytesPerLine, segment, banks;
};

void recordScreen(const Geometry& g) {
    setImage(at::screenWidth, g.width);
    setImage(at::screenHeight, g.lines);
    setImage(at::screenBytesPerLine, g.bytesPerLine);
    setImage(at::videoSegment, g.segment);
    for (uint16_t y = 0; y < g.lines; ++y) {
        const uint16_t offset =
            static_cast<uint16_t>((y / g.banks) * g.bytesPerLine + (y % g.banks) * 0x2000);
        setImage(static_cast<uint16_t>(at::lineAddressTable + 2 * y), offset);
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
        Registers r;
        r.ax = 0x1000;
        r.bx = static_cast<uint16_t>(value << 8 | i);
        interrupt(videoBios, r);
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

// The table first, then the mode, then the palette.
void setBiosMode(const Geometry& g, uint8_t mode, int16_t depth) {
    recordScreen(g);
    setVideoMode(mode);
    if (mode == 0x13)
        loadVgaPalette();
    else if (depth != 1 && (mode == 0x10 || mode == 0x12))
        loadEgaPalette();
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

// The Hercules card has no BIOS mode: its 6845 is programmed through the ports.
void programHercules(uint8_t config, uint8_t modeOff, uint16_t registers, uint16_t fillWords,
                     uint16_t fillValue, uint8_t modeOn) {
    portOut(configSwitch, config);
    portOut(modeControl, modeOff);
    disableInterrupts();
    for (uint8_t i = 0; i < 12; ++i) {
        portOut(crtcIndex, i);
        portOut(crtcData, imageByte(static_cast<uint16_t>(registers + i)));
    }
    fillVideoMemory(fillWords, fillValue);
    waitForRetrace();
    portOut(modeControl, modeOn);
    enableInterrupts();
}

bool setUpMode(uint16_t adapter, int16_t depth) {
    switch (adapter) {
        case cga:
            if (depth != 1)
                return false;
            setBiosMode({640, 200, 80, colourSegment, 2}, 0x06, depth);
            return true;
        case ega:
            if (depth < 1 || depth > 4)
                return false;
            setBiosMode({640, 350, 80, graphicsSegment, 1}, 0x10, depth);
            return true;
        case vga:
            if (depth < 1)
                return false;
            if (depth <= 4)
                setBiosMode({640, 480, 80, graphicsSegment, 1}, 0x12, depth);
            else
                setBiosMode({320, 200, 320, graphicsSegment, 1}, 0x13, depth);
            return true;
        case hercules:
            if (depth != 1)
                return false;
            programHercules(0x01, 0x02, at::herculesGraphicsRegisters, 0x4000, 0x0000, 0x0A);
            recordScreen({720, 348, 90, monoSegment, 4});
            return true;
        default:
            return false;
    }
}

// ---- drawing ------------------------------------------------------------------------------

// One plane line of run-length data into the line at `destination`: bytes past the copy
// length are decoded and not written, and what a run has left at the line's end is dropped.
// Gives how many data bytes it took.
uint16_t decodePlaneLine(uint16_t source, uint16_t destination) {
    const uint16_t sourceSegment = image(at::sourceSegment);
    const uint16_t videoSegment = image(at::videoSegment);
    const uint16_t length = image(at::planeLineLength);
    const uint16_t copy = image(at::copyLength);
    uint16_t taken = 0, position = 0;
    while (position < length) {
        uint8_t value = peekByte(sourceSegment, static_cast<uint16_t>(source + taken++));
        uint16_t count = 1;
        if (value >= runMark) {
            count = value & runCount;
            value = peekByte(sourceSegment, static_cast<uint16_t>(source + taken++));
        }
        for (; count > 0; --count, ++position) {
            if (position < copy)
                pokeByte(videoSegment, static_cast<uint16_t>(destination + position), value);
        }
    }
    return taken;
}

void copyPlaneLine(uint16_t source, uint16_t destination) {
    const uint16_t sourceSegment = image(at::sourceSegment);
    const uint16_t videoSegment = image(at::videoSegment);
    const uint16_t copy = image(at::copyLength);
    for (uint16_t i = 0; i < copy; ++i)
        pokeByte(videoSegment, static_cast<uint16_t>(destination + i),
                 peekByte(sourceSegment, static_cast<uint16_t>(source + i)));
}

// One plane line from the source, raw or run-length; gives how many data bytes it took.
uint16_t planeLine(uint16_t source, uint16_t destination, bool runLength) {
    if (runLength)
        return decodePlaneLine(source, destination);
    copyPlaneLine(source, destination);
    return image(at::planeLineLength);
}

void selectPlanes(uint8_t planes) {
    portOut(sequencerIndex, mapMask);
    portOut(sequencerData, planes);
}

void drawPicture(int16_t depth) {
    const bool runLength = image(at::dataEncoding) == at::runLengthEncoded;
    const uint16_t planeLength = planar(depth)
                                     ? static_cast<uint16_t>((image(at::pictureWidth) + 7) / 8)
                                     : image(at::bytesPerLine);
    const uint16_t screenBytes = image(at::screenBytesPerLine);
    setImage(at::planeLineLength, planeLength);
    setImage(at::copyLength, planeLength < screenBytes ? planeLength : screenBytes);
    setImage(at::sourceAdvance,
             planar(depth) ? static_cast<uint16_t>(depth * planeLength) : image(at::bytesPerLine));
    setImage(at::sourceOffset, image(at::dataOffset));
    setImage(at::sourceSegment, programSegment());

    const uint16_t lines = image(at::screenHeight);
    const uint16_t height = image(at::pictureHeight);
    for (uint16_t y = 0; y < lines && y < height; ++y) {
        setImage(at::currentLine, y);
        const uint16_t destination = image(static_cast<uint16_t>(at::lineAddressTable + 2 * y));
        const uint16_t source = image(at::sourceOffset);
        uint16_t taken = 0;
        if (!planar(depth)) {
            taken = planeLine(source, destination, runLength);
        } else {
            for (int16_t k = 0; k < depth; ++k) {
                selectPlanes(static_cast<uint8_t>(1 << k));
                taken =
                    static_cast<uint16_t>(taken + planeLine(static_cast<uint16_t>(source + taken),
                                                            destination, runLength));
            }
            selectPlanes(0x0F);
        }
        // Folded into the segment before it moves on, so the data may pass 64 KB.
        const uint16_t segment = static_cast<uint16_t>(image(at::sourceSegment) + source / 16);
        setImage(at::sourceSegment, segment);
        setImage(
            at::sourceOffset,
            static_cast<uint16_t>(source % 16 + (runLength ? taken : image(at::sourceAdvance))));
    }
}

// ---- the end ------------------------------------------------------------------------------

void waitForKey() {
    Registers r;
    interrupt(keyboardBios, r);
}

void restoreTextMode(uint16_t adapter) {
    if (adapter == hercules) {
        programHercules(0x00, 0x20, at::herculesTextRegisters, 0x2000, 0x0720, 0x28);
        setVideoMode(0x07);
        return;
    }
    setVideoMode(0x03);
}

void writeMessage(uint16_t offset) {
    Registers r;
    r.ax = 0x0900;
    r.ds = programSegment();
    r.dx = offset;
    interrupt(dos, r);
}

void exitWith(uint8_t code) {
    Registers r;
    r.ax = static_cast<uint16_t>(0x4C00 | code);
    interrupt(dos, r);
}

}  // namespace

void showPicture() {
    setImage(at::dataOffset, at::dataOffsetFor(at::shippedCodeEnd));
    const uint16_t adapter = detectAdapter();
    setImage(at::adapterCode, adapter);
    if (adapter == noAdapter) {
        writeMessage(at::noAdapterMessage);
        return exitWith(1);
    }
    const int16_t depth = colourDepth();
    if (!setUpMode(adapter, depth)) {
        writeMessage(at::wrongAdapterMessage);
        return exitWith(2);
    }
    drawPicture(depth);
    waitForKey();
    restoreTextMode(adapter);
    exitWith(0);
}

}  // namespace picshow
