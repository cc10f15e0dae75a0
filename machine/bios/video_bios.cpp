#include "machine/bios/video_bios.h"

#include <algorithm>

#include "machine/core/machine.h"
#include "machine/drivers/mouse_driver.h"
#include "machine/video/video_adapter.h"

namespace machine {

namespace {

constexpr uint8_t keepMemory = 0x80;
constexpr uint16_t blankCell = 0x0720;  // a space in light grey on black
constexpr uint8_t cgaPaletteDefault = 0x30;
constexpr uint8_t cgaPaletteTwoColours = 0x3F;
constexpr uint8_t egaInfoMemory256K = 0x60;
constexpr uint8_t egaInfoMonoDisplay = 0x02;
constexpr uint8_t vgaFlagsActive = 0x01;
constexpr uint8_t vgaFlagsGreySumming = 0x02;
constexpr uint8_t vgaFlagsMonoDisplay = 0x04;
constexpr uint8_t vgaFlags400Lines = 0x10;
constexpr uint8_t vgaFlags200Lines = 0x80;

bool adapterHasMode(const AdapterTraits& t, uint8_t mode) {
    return mode < 32 && (t.modes & (1u << mode)) != 0;
}

// The ROM font that a text mode uses on this many scan lines.
uint8_t fontHeightFor(uint16_t scanLines) {
    if (scanLines <= 200)
        return 8;
    if (scanLines <= 350)
        return 14;
    return 16;
}

}  // namespace

RomTables romTablesFor(bool optionRom) {
    // An adapter with its own ROM keeps its tables there; the MCGA's live in the system BIOS,
    // whose 8x8 font sits where the PC's always did.
    if (optionRom)
        return RomTables{0xC000, 0x0100, 0x1000, 0x1800, 0x2600};
    return RomTables{0xF000, 0xA000, 0xFA6E, 0xA100, 0xAF00};
}

VideoBios::VideoBios(VideoAdapter& adapter)
    : m_(adapter.machine()), adapter_(adapter), scanLines_(adapter.traits().textScanLines) {}

void VideoBios::start() {
    const AdapterTraits& t = adapter_.traits();
    const MachineConfig& c = m_.config();
    placeRomTables();
    if (t.modes == 0) {
        // No card: the system BIOS leaves its data as for an 80-column display it cannot
        // see, and sets no mode later.
        mode_ = findVideoMode(3);
        writeModeData(*mode_);
        return;
    }
    uint8_t mode = t.monoDisplay ? 7 : c.startMode;
    if (!adapterHasMode(t, mode) || (mode == 7 && !t.monoDisplay && !t.vga))
        mode = 3;
    // A VGA shows 43 rows with the EGA's 350 scan lines and the 8-line font.
    if (t.vga && c.textRows == 43)
        scanLines_ = 350;
    setMode(mode);
    if (t.fontLoading && (c.textRows == 43 || c.textRows == 50))
        setCharacterHeight(8);
}

bool VideoBios::handle(Registers& r) {
    switch (r.ah()) {
        case 0x00:
            setMode(r.al());
            return true;
        case 0x01:
            setCursorShape(r.cx);
            return true;
        case 0x02:
            setCursorPosition(r.bh(), r.dl(), r.dh());
            return true;
        case 0x03:
            r.setDl(cursorColumn(r.bh()));
            r.setDh(cursorRow(r.bh()));
            r.cx = m_.peek16(bda::cursorShape);
            return true;
        case 0x04:  // light pen: never triggered
            r.setAh(0);
            return true;
        case 0x05:
            selectPage(r.al());
            return true;
        case 0x06:
        case 0x07:
            scroll(r, r.ah() == 0x06);
            return true;
        case 0x08:
            readCell(r);
            return true;
        case 0x09:
        case 0x0A:
            writeCells(r, r.ah() == 0x09);
            return true;
        case 0x0B:
            setColourSelect(r.bh(), r.bl());
            return true;
        case 0x0C:
        case 0x0D:
            // Pixels one at a time: programs here write video memory themselves.
            return true;
        case 0x0E:
            teletype(r.bh(), r.al());
            return true;
        case 0x0F:
            r.setAl(static_cast<uint8_t>(m_.peek8(bda::videoMode) |
                                         (m_.peek8(bda::egaInfo) & keepMemory)));
            r.setAh(static_cast<uint8_t>(m_.peek16(bda::columns)));
            r.setBh(m_.peek8(bda::activePage));
            return true;
        case 0x10:
            return paletteService(r);
        case 0x11:
            return characterService(r);
        case 0x12:
            return alternateSelect(r);
        case 0x13:
            writeString(r);
            return true;
        case 0x1A:
            return displayCombination(r);
        case 0x1B:
            return stateInformation(r);
        default:
            return false;
    }
}

bool VideoBios::setMode(uint8_t modeByte) {
    const uint8_t number = modeByte & 0x7F;
    const VideoMode* mode = findVideoMode(number);
    if (mode == nullptr || !adapterHasMode(adapter_.traits(), number))
        return false;
    mode_ = mode;
    adapter_.mapMemoryFor(mode->segment);
    adapter_.setCrtcBase(mode->colour ? 0x3D4 : 0x3B4);
    writeModeData(*mode);
    adapter_.setUpMode(*mode);
    if ((modeByte & keepMemory) == 0)
        clearMemory(*mode);
    if (adapter_.traits().answersEgaInfo) {
        const uint8_t info = m_.peek8(bda::egaInfo);
        m_.poke8(bda::egaInfo,
                 static_cast<uint8_t>((info & ~keepMemory) | (modeByte & keepMemory)));
    }
    MouseDriver* mouse = m_.mouse();
    if (mouse != nullptr && mouse->installed())
        mouse->videoReset();
    return true;
}

void VideoBios::writeModeData(const VideoMode& mode) {
    const AdapterTraits& t = adapter_.traits();
    BiosVideoMirror& v = adapter_.biosMirror();
    if (!t.vga)
        scanLines_ = t.textScanLines;
    const uint8_t height = mode.graphics ? mode.charHeight : fontHeightFor(scanLines_);
    // The two-colour modes' colour select names their foreground: white.
    const uint8_t colourSelect =
        mode.number == 0x06 || mode.number == 0x11 ? cgaPaletteTwoColours : cgaPaletteDefault;
    m_.poke8(bda::videoMode, mode.number);
    m_.poke16(bda::columns, mode.columns);
    m_.poke16(bda::pageSize, mode.pageSize);
    m_.poke16(bda::pageStart, 0);
    for (uint32_t i = 0; i < 16; ++i)
        m_.poke8(bda::cursorPositions + i, 0);
    m_.poke8(bda::activePage, 0);
    m_.poke16(bda::crtcPort, adapter_.crtcBase());
    m_.poke8(bda::modeControl, mode.modeControl);
    m_.poke8(bda::cgaPalette, colourSelect);
    adapter_.registers().modeControl = mode.modeControl;
    adapter_.registers().colourSelect = colourSelect;
    v.mode = mode.number;
    v.columns = mode.columns;
    v.activePage = 0;
    v.pageStart = 0;
    v.graphics = mode.graphics;
    setRows(mode.rows, height);
    if (t.vga) {
        uint8_t flags = vgaFlagsActive;
        if (t.monoDisplay)
            flags |= vgaFlagsGreySumming | vgaFlagsMonoDisplay;
        if (scanLines_ >= 400)
            flags |= vgaFlags400Lines;
        if (scanLines_ <= 200)
            flags |= vgaFlags200Lines;
        m_.poke8(bda::vgaFlags, flags);
    }
    mirrorCursor();
}

// Text to blanks, graphics to pixels of colour 0, as far as the adapter's memory goes.
void VideoBios::clearMemory(const VideoMode& mode) {
    if (adapter_.planes().active()) {
        adapter_.planes().clear();
        return;
    }
    const uint32_t start = static_cast<uint32_t>(mode.segment) << 4;
    const uint32_t end =
        std::min<uint32_t>(start + (mode.graphics ? 0x10000 : 0x8000),
                           VideoMemoryMap::rangeStart + VideoMemoryMap::rangeBytes);
    const VideoMemoryMap& map = adapter_.memoryMap();
    const uint16_t fill = mode.graphics ? 0 : blankCell;
    for (uint32_t a = start; a < end; a += 2) {
        if (map.present(a))
            m_.poke16(a, fill);
    }
}

void VideoBios::setRows(uint8_t rows, uint8_t height) {
    BiosVideoMirror& v = adapter_.biosMirror();
    v.rows = rows;
    v.charHeight = height;
    if (adapter_.traits().answersCharInfo) {
        m_.poke8(bda::lastRow, static_cast<uint8_t>(rows - 1));
        m_.poke16(bda::charHeight, height);
    }
    if (mode_ != nullptr && !mode_->graphics) {
        const uint32_t bytes = static_cast<uint32_t>(rows) * m_.peek16(bda::columns) * 2;
        m_.poke16(bda::pageSize, static_cast<uint16_t>((bytes + 0xFF) & ~0xFFu));
    }
    // The usual underline: two scan lines near the bottom of the cell.
    setCursorShape(height <= 8 ? 0x0607
                               : static_cast<uint16_t>(((height - 3) << 8) | (height - 2)));
}

void VideoBios::setCharacterHeight(uint8_t height) {
    if (mode_ == nullptr || mode_->graphics || height == 0)
        return;
    const auto rows = static_cast<uint16_t>(scanLines_ / height);
    setRows(static_cast<uint8_t>(rows > 255 ? 255 : rows), height);
}

void VideoBios::writeAdapterInfo() {
    const AdapterTraits& t = adapter_.traits();
    if (!t.answersEgaInfo)
        return;
    uint8_t info = egaInfoMemory256K;
    if (t.monoDisplay)
        info |= egaInfoMonoDisplay;
    m_.poke8(bda::egaInfo, info);
    m_.poke8(bda::egaSwitches, t.egaSwitches);
}

void VideoBios::placeRomTables() {
    const AdapterTraits& t = adapter_.traits();
    writeAdapterInfo();
    if (t.optionRom) {
        uint8_t* rom = m_.linear(linearAddress(0xC000, 0));
        rom[0] = 0x55;
        rom[1] = 0xAA;
        rom[2] = 0x40;  // 32 KB in 512-byte blocks
    }
    if (!t.answersCharInfo)
        return;
    const RomTables tables = romTablesFor(t.optionRom);
    m_.setVector(0x43, tables.segment, tables.font8x8);
    m_.setVector(0x1F, tables.segment, static_cast<uint16_t>(tables.font8x8 + 128 * 8));
    if (!t.answersVgaServices)
        return;
    // The static functionality table: modes the BIOS can set, then what else it offers.
    uint8_t* table = m_.linear(linearAddress(tables.segment, tables.functionality));
    table[0] = static_cast<uint8_t>(t.modes);
    table[1] = static_cast<uint8_t>(t.modes >> 8);
    table[2] = static_cast<uint8_t>((t.modes >> 16) & 0x0F);
    table[7] = t.vga ? 0x07 : 0x04;  // scan lines in text modes: 200, 350, 400
    table[8] = t.vga ? 8 : 4;        // character blocks
    table[9] = t.vga ? 2 : 1;        // blocks active at once
    table[0x0A] = t.vga ? 0xEF : 0x4E;
    table[0x0B] = t.vga ? 0x0E : 0x0C;  // save/restore (VGA), blink toggle, display combination
}

}  // namespace machine
