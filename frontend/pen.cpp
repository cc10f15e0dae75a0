#include "frontend/pen.h"

#include "frontend/palette_commands.h"

namespace frontend {

namespace {

// One colour's parameters: 30-37/90-97 (40-47/100-107) for a slot, 38;5;n or 38;2;r;g;b.
std::string inkParameters(bool background, Ink ink, const TerminalProfile& profile) {
    if (profile.usesPalette()) {
        const uint8_t slot = slotOf(static_cast<uint8_t>(ink & 15));
        const int base = slot < 8 ? (background ? 40 : 30) : (background ? 100 : 90);
        return std::to_string(base + (slot & 7));
    }
    const std::string prefix = background ? "48" : "38";
    if (profile.depth == ColourDepth::Xterm256)
        return prefix + ";5;" + std::to_string(ink & 0xFF);
    return prefix + ";2;" + std::to_string((ink >> 16) & 0xFF) + ";" +
           std::to_string((ink >> 8) & 0xFF) + ";" + std::to_string(ink & 0xFF);
}

std::string parameters(const std::optional<Pen>& from, const Pen& to,
                       const TerminalProfile& profile) {
    std::string p;
    const auto add = [&p](const std::string& q) {
        if (!p.empty())
            p += ';';
        p += q;
    };
    if (!from)
        add("0");
    if (!from || from->fg != to.fg)
        add(inkParameters(false, to.fg, profile));
    if (!from || from->bg != to.bg)
        add(inkParameters(true, to.bg, profile));
    const bool blinkWas = from && from->blink, underlineWas = from && from->underline;
    if (blinkWas != to.blink)
        add(to.blink ? "5" : "25");
    if (underlineWas != to.underline)
        add(to.underline ? "4" : "24");
    return p;
}

}  // namespace

std::string penChange(const std::optional<Pen>& from, const Pen& to,
                      const TerminalProfile& profile) {
    if (from && *from == to)
        return {};
    std::string change = parameters(from, to, profile);
    // Switching attributes off one by one can cost more than starting again from the reset.
    if (from) {
        const std::string fresh = parameters(std::nullopt, to, profile);
        if (fresh.size() < change.size())
            change = fresh;
    }
    return "\x1b[" + change + "m";
}

}  // namespace frontend
