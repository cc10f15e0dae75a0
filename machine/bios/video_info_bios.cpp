#include <array>

#include "machine/bios/video_bios.h"
#include "machine/core/machine.h"
#include "machine/video/video_adapter.h"

// What the video BIOS tells about itself: the character generator (11h), the EGA's alternate
// select (12h), the display combination (1Ah) and the state information (1Bh).

namespace machine {

namespace {

constexpr uint8_t vgaAnswer12 = 0x12;
constexpr uint8_t vgaAnswer1A = 0x1A;
constexpr uint8_t vgaAnswer1B = 0x1B;
constexpr uint8_t greySummingFlag = 0x02;

}  // namespace

bool VideoBios::characterService(Registers& r) {
    const AdapterTraits& t = adapter_.traits();
    if (r.al() == 0x30)
        return characterInformation(r);
    if (!t.fontLoading)
        return t.answersCharInfo;  // the MCGA loads fonts but keeps 16 lines
    // The 1xh calls lay the screen out for the new font; 0xh ones only load it. The graphics
    // fonts (20h-24h) will be set up here with the graphics modes.
    switch (r.al()) {
        case 0x10:
            setCharacterHeight(r.bh());
            break;
        case 0x11:
            setCharacterHeight(14);
            break;
        case 0x12:
            setCharacterHeight(8);
            break;
        case 0x14:
            if (t.vga)
                setCharacterHeight(16);
            break;
        default:
            break;
    }
    return true;
}

bool VideoBios::characterInformation(Registers& r) {
    const AdapterTraits& t = adapter_.traits();
    if (!t.answersCharInfo)
        return false;
    const RomTables tables = romTablesFor(t.optionRom);
    uint16_t segment = tables.segment, offset = 0;
    switch (r.bh()) {
        case 0:
        case 1: {
            const uint32_t vector = (r.bh() == 0 ? 0x1F : 0x43) * 4u;
            offset = m_.peek16(vector);
            segment = m_.peek16(vector + 2);
            break;
        }
        case 3:
            offset = tables.font8x8;
            break;
        case 4:
            offset = static_cast<uint16_t>(tables.font8x8 + 128 * 8);
            break;
        case 2:
        case 5:
            offset = tables.font8x14;
            break;
        default:
            offset = tables.font8x16;
            break;
    }
    r.es = segment;
    r.bp = offset;
    r.cx = m_.peek16(bda::charHeight);
    r.setDl(m_.peek8(bda::lastRow));
    return true;
}

bool VideoBios::alternateSelect(Registers& r) {
    const AdapterTraits& t = adapter_.traits();
    if (!t.answersEgaInfo)
        return false;
    switch (r.bl()) {
        case 0x10:
            r.setBh(adapter_.crtcBase() == 0x3B4 ? 1 : 0);
            r.setBl(t.memorySizeCode);
            r.setCh(static_cast<uint8_t>(t.egaSwitches >> 4));
            r.setCl(static_cast<uint8_t>(t.egaSwitches & 0x0F));
            return true;
        case 0x20:  // alternate print screen: nothing to print on
            return true;
        default:
            break;
    }
    if (!t.vga || r.bl() < 0x30 || r.bl() > 0x36)
        return false;
    if (r.bl() == 0x30) {  // scan lines of the next text mode set
        static constexpr uint16_t lines[] = {200, 350, 400};
        if (r.al() > 2)
            return true;
        scanLines_ = lines[r.al()];
    }
    if (r.bl() == 0x33) {  // grey-scale summing: AL 0 on, 1 off
        const uint8_t flags = m_.peek8(bda::vgaFlags);
        m_.poke8(bda::vgaFlags, static_cast<uint8_t>(r.al() == 0 ? (flags | greySummingFlag)
                                                                 : (flags & ~greySummingFlag)));
    }
    r.setAl(vgaAnswer12);
    return true;
}

bool VideoBios::displayCombination(Registers& r) {
    const AdapterTraits& t = adapter_.traits();
    if (!t.answersVgaServices || r.al() > 1)
        return false;
    if (r.al() == 0) {
        r.setBl(t.displayCode);
        r.setBh(0);  // no second display
    }
    r.setAl(vgaAnswer1A);
    return true;
}

// The 64-byte state buffer: a pointer to the static functionality table, then the BIOS's
// view of the display now.
bool VideoBios::stateInformation(Registers& r) {
    const AdapterTraits& t = adapter_.traits();
    if (!t.answersVgaServices || r.bx != 0)
        return false;
    const BiosVideoMirror& v = adapter_.biosMirror();
    const RomTables tables = romTablesFor(t.optionRom);
    // Made here, then copied out, so that a buffer at the top of its segment wraps.
    std::array<uint8_t, 64> b{};
    auto put8 = [&b](uint32_t at, uint8_t value) { b[at] = value; };
    auto put16 = [&b](uint32_t at, uint16_t value) {
        b[at] = static_cast<uint8_t>(value);
        b[at + 1] = static_cast<uint8_t>(value >> 8);
    };
    put16(0x00, tables.functionality);
    put16(0x02, tables.segment);
    put8(0x04, m_.peek8(bda::videoMode));
    put16(0x05, m_.peek16(bda::columns));
    put16(0x07, m_.peek16(bda::pageSize));
    put16(0x09, m_.peek16(bda::pageStart));
    for (uint32_t i = 0; i < 16; ++i)
        put8(0x0B + i, m_.peek8(bda::cursorPositions + i));
    put16(0x1B, m_.peek16(bda::cursorShape));
    put8(0x1D, m_.peek8(bda::activePage));
    put16(0x1E, m_.peek16(bda::crtcPort));
    put8(0x20, m_.peek8(bda::modeControl));
    put8(0x21, m_.peek8(bda::cgaPalette));
    put8(0x22, v.rows);
    put16(0x23, v.charHeight);
    put8(0x25, t.displayCode);
    put16(0x27, mode_ != nullptr && !mode_->colour ? 0 : 16);
    put8(0x29, pages());
    put8(0x2A, scanLines_ <= 200 ? 0 : scanLines_ <= 350 ? 1 : 2);
    uint8_t flags = t.vga ? 0x01 : 0x00;  // all modes on all displays
    if ((m_.peek8(bda::vgaFlags) & greySummingFlag) != 0)
        flags |= 0x02;
    if (t.monoDisplay)
        flags |= 0x04;
    if (v.blinking)
        flags |= 0x20;
    put8(0x2D, flags);
    put8(0x31, t.memorySizeCode);
    for (uint16_t i = 0; i < b.size(); ++i)
        m_.poke8(linearAddress(r.es, static_cast<uint16_t>(r.di + i)), b[i]);
    r.setAl(vgaAnswer1B);
    return true;
}

}  // namespace machine
