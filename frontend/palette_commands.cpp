#include "frontend/palette_commands.h"

namespace frontend {

namespace {

void appendHex2(std::string& out, uint8_t v) {
    static constexpr char digits[] = "0123456789abcdef";
    out += digits[v >> 4];
    out += digits[v & 15];
}

}  // namespace

uint8_t slotOf(uint8_t pcColour) {
    // The PC counts blue, green, red as bits 0, 1, 2; ANSI counts red, green, blue.
    static constexpr uint8_t ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return static_cast<uint8_t>((pcColour & 8) | ansi[pcColour & 7]);
}

std::string setSlots(PaletteControl control, const TextColours& wanted,
                     const std::optional<TextColours>& held) {
    std::string out;
    for (uint8_t c = 0; c < 16; ++c) {
        if (held && (*held)[c] == wanted[c])
            continue;
        const machine::Rgb rgb = wanted[c];
        const uint8_t slot = slotOf(c);
        if (control == PaletteControl::LinuxConsole) {
            out += "\x1b]P";
            out += "0123456789abcdef"[slot];
        } else {
            out += "\x1b]4;";
            out += std::to_string(slot);
            out += ";#";
        }
        appendHex2(out, rgb.r);
        appendHex2(out, rgb.g);
        appendHex2(out, rgb.b);
        if (control == PaletteControl::Osc4)
            out += '\a';
    }
    return out;
}

std::string restoreSlot(PaletteControl control, int slot, const std::optional<SlotColour>& before) {
    if (control != PaletteControl::Osc4)
        return {};
    const std::string n = std::to_string(slot);
    return before ? "\x1b]4;" + n + ";" + before->text() + "\a" : "\x1b]104;" + n + "\a";
}

std::string restoreSlots(const TerminalProfile& profile) {
    switch (profile.palette) {
        case PaletteControl::Osc4: {
            std::string out;
            for (int slot = 0; slot < 16; ++slot)
                out += restoreSlot(profile.palette, slot, profile.slotsBefore[slot]);
            return out;
        }
        case PaletteControl::LinuxConsole:
            return "\x1b]R";
        case PaletteControl::None:
            break;
    }
    return {};
}

}  // namespace frontend
