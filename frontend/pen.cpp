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

// One field of two needs at once: fixed by either, or free in both.
template <class T>
bool combineField(T a, bool anyA, T b, bool anyB, T& into, bool& any) {
    if (!anyA && !anyB && a != b)
        return false;
    into = anyA ? b : a;
    any = anyA && anyB;
    return true;
}

}  // namespace

std::optional<PenNeed> combine(const PenNeed& a, const PenNeed& b) {
    if (a.pen.underline != b.pen.underline)
        return std::nullopt;
    PenNeed n;
    n.pen.underline = a.pen.underline;
    if (!combineField(a.pen.fg, a.anyFg, b.pen.fg, b.anyFg, n.pen.fg, n.anyFg) ||
        !combineField(a.pen.bg, a.anyBg, b.pen.bg, b.anyBg, n.pen.bg, n.anyBg) ||
        !combineField(a.pen.blink, a.anyBlink, b.pen.blink, b.anyBlink, n.pen.blink, n.anyBlink))
        return std::nullopt;
    return n;
}

Pen penMeeting(const std::optional<Pen>& current, const PenNeed& n) {
    Pen p = current.value_or(n.pen);
    if (!n.anyFg)
        p.fg = n.pen.fg;
    if (!n.anyBg)
        p.bg = n.pen.bg;
    if (!n.anyBlink)
        p.blink = n.pen.blink;
    p.underline = n.pen.underline;
    return p;
}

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
