#include "machine/bios/video_bios.h"
#include "machine/core/machine.h"
#include "machine/video/default_palettes.h"
#include "machine/video/video_adapter.h"

// Interrupt 10h function 10h: the attribute controller's palette registers (EGA, VGA) and the
// colour registers of the DAC (VGA, MCGA).

namespace machine {

namespace {

constexpr uint8_t blinkModeBit = 0x20;  // BDA 0065h
constexpr uint8_t greySummingFlag = 0x02;
constexpr uint8_t paletteBytes = 17;  // 16 palette registers and the overscan register
constexpr uint8_t pagingModeBit = 0x80;

}  // namespace

bool VideoBios::setBlink(bool on) {
    const AdapterTraits& t = adapter_.traits();
    if (!t.attributeController && !t.dac)
        return false;
    adapter_.setBlinking(on);
    const uint8_t control = m_.peek8(bda::modeControl);
    m_.poke8(bda::modeControl,
             static_cast<uint8_t>(on ? (control | blinkModeBit) : (control & ~blinkModeBit)));
    return true;
}

namespace {

// The palette register calls of the EGA, and the VGA's read-back calls.
bool attributeCall(Machine& m, VideoAdapter& a, Registers& r) {
    const bool vga = a.traits().vga;
    switch (r.al()) {
        case 0x00:
            if (r.bl() >= (vga ? attr::count : 16))
                return true;
            a.setAttributeRegister(r.bl(), r.bh());
            return true;
        case 0x01:
            a.setAttributeRegister(attr::overscan, r.bh());
            return true;
        case 0x02:
            for (uint8_t i = 0; i < paletteBytes; ++i) {
                const uint8_t index = i < 16 ? i : attr::overscan;
                a.setAttributeRegister(
                    index, m.peek8(linearAddress(r.es, static_cast<uint16_t>(r.dx + i))));
            }
            return true;
        case 0x07:
            if (!vga)
                return false;
            if (r.bl() < attr::count)
                r.setBh(a.attributeRegister(r.bl()));
            return true;
        case 0x08:
            if (!vga)
                return false;
            r.setBh(a.attributeRegister(attr::overscan));
            return true;
        case 0x09:
            if (!vga)
                return false;
            for (uint8_t i = 0; i < paletteBytes; ++i) {
                const uint8_t index = i < 16 ? i : attr::overscan;
                m.poke8(linearAddress(r.es, static_cast<uint16_t>(r.dx + i)),
                        a.attributeRegister(index));
            }
            return true;
        case 0x13:  // colour page: BL 0 selects the paging mode, 1 the page
            if (!vga)
                return false;
            if (r.bl() == 0) {
                const uint8_t mode = a.attributeRegister(attr::modeControl);
                a.setAttributeRegister(attr::modeControl,
                                       static_cast<uint8_t>((mode & ~pagingModeBit) |
                                                            (r.bh() != 0 ? pagingModeBit : 0)));
            } else {
                a.setAttributeRegister(attr::colourSelect, r.bh());
            }
            return true;
        case 0x1A:
            if (!vga)
                return false;
            r.setBl((a.attributeRegister(attr::modeControl) & pagingModeBit) != 0 ? 1 : 0);
            r.setBh(a.attributeRegister(attr::colourSelect));
            return true;
        default:
            return false;
    }
}

// The BIOS sums what it writes to grey when it drives a monochrome analog display.
void storeDacEntry(Machine& m, ColourRegisters& v, uint8_t index, DacEntry e) {
    for (auto& c : e)
        c &= 0x3F;
    if ((m.peek8(bda::vgaFlags) & greySummingFlag) != 0) {
        const uint8_t g = greyLevel(e);
        e = DacEntry{g, g, g};
    }
    v.dac[index] = e;
}

bool dacCall(Machine& m, VideoAdapter& a, Registers& r) {
    ColourRegisters& v = a.colours();
    switch (r.al()) {
        case 0x10:
            storeDacEntry(m, v, r.bl(), DacEntry{r.dh(), r.ch(), r.cl()});
            return true;
        case 0x12:
            for (uint16_t i = 0; i < r.cx && r.bx + i < 256; ++i) {
                const uint32_t src = linearAddress(r.es, static_cast<uint16_t>(r.dx + i * 3));
                storeDacEntry(m, v, static_cast<uint8_t>(r.bx + i),
                              DacEntry{m.peek8(src), m.peek8(src + 1), m.peek8(src + 2)});
            }
            return true;
        case 0x15: {
            const DacEntry& e = v.dac[r.bl()];
            r.setDh(e[0]);
            r.setCh(e[1]);
            r.setCl(e[2]);
            return true;
        }
        case 0x17:
            for (uint16_t i = 0; i < r.cx && r.bx + i < 256; ++i) {
                const uint32_t to = linearAddress(r.es, static_cast<uint16_t>(r.dx + i * 3));
                for (uint32_t c = 0; c < 3; ++c)
                    m.poke8(to + c, v.dac[r.bx + i][c]);
            }
            return true;
        case 0x18:
            v.pelMask = r.bl();
            return true;
        case 0x19:
            r.setBl(v.pelMask);
            return true;
        case 0x1B:
            for (uint16_t i = 0; i < r.cx && r.bx + i < 256; ++i) {
                const uint8_t g = greyLevel(v.dac[r.bx + i]);
                v.dac[r.bx + i] = DacEntry{g, g, g};
            }
            return true;
        default:
            return false;
    }
}

}  // namespace

bool VideoBios::paletteService(Registers& r) {
    const AdapterTraits& t = adapter_.traits();
    if (r.al() == 0x03)
        return setBlink(r.bl() != 0);
    if (r.al() >= 0x10 && r.al() != 0x13 && r.al() != 0x1A) {
        return t.dac && dacCall(m_, adapter_, r);
    }
    return t.attributeController && attributeCall(m_, adapter_, r);
}

}  // namespace machine
