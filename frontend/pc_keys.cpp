#include "frontend/pc_keys.h"

#include <array>

namespace frontend {

namespace {

using machine::KeyStroke;

constexpr uint8_t shiftBit = machine::leftShiftFlag;
constexpr uint8_t ctrlBit = machine::ctrlFlag;
constexpr uint8_t altBit = machine::altFlag;

bool shiftHeld(uint8_t flags) {
    return (flags & (machine::leftShiftFlag | machine::rightShiftFlag)) != 0;
}

struct KeyOfChar {
    uint8_t scan = 0;
    bool shifted = false;
};

// US layout: the key that types each printable ASCII character.
constexpr std::array<KeyOfChar, 128> keysOfAscii = [] {
    std::array<KeyOfChar, 128> t{};
    auto row = [&t](const char* plain, const char* shifted, uint8_t firstScan) {
        for (int i = 0; plain[i] != 0; ++i) {
            const auto scan = static_cast<uint8_t>(firstScan + i);
            if (plain[i] != ' ')
                t[static_cast<uint8_t>(plain[i])] = {scan, false};
            if (shifted[i] != ' ')
                t[static_cast<uint8_t>(shifted[i])] = {scan, true};
        }
    };
    row("1234567890-=", "!@#$%^&*()_+", 0x02);
    row("qwertyuiop[]", "QWERTYUIOP{}", 0x10);
    row("asdfghjkl;'`", "ASDFGHJKL:\"~", 0x1E);
    row("\\zxcvbnm,./", "|ZXCVBNM<>?", 0x2B);
    t[' '] = {0x39, false};
    return t;
}();

KeyOfChar keyOf(uint8_t ch) {
    return ch < 128 ? keysOfAscii[ch] : KeyOfChar{};
}

uint8_t letterScan(uint8_t letter) {
    return keysOfAscii['a' + (letter - 1)].scan;
}

struct CursorScans {
    uint8_t plain, ctrl, alt;
};
constexpr std::array<CursorScans, 10> cursorScans{{
    {0x47, 0x77, 0x97},  // Home
    {0x48, 0x8D, 0x98},  // Up
    {0x49, 0x84, 0x99},  // PgUp
    {0x4B, 0x73, 0x9B},  // Left
    {0x4D, 0x74, 0x9D},  // Right
    {0x4F, 0x75, 0x9F},  // End
    {0x50, 0x91, 0xA0},  // Down
    {0x51, 0x76, 0xA1},  // PgDn
    {0x52, 0x92, 0xA2},  // Ins
    {0x53, 0x93, 0xA3},  // Del
}};

}  // namespace

uint8_t modifierFlags(bool shift, bool alt, bool ctrl) {
    return static_cast<uint8_t>((shift ? shiftBit : 0) | (alt ? altBit : 0) | (ctrl ? ctrlBit : 0));
}

KeyStroke typedKey(uint8_t ch) {
    const KeyOfChar k = keyOf(ch);
    return KeyStroke{ch, k.scan, k.shifted ? shiftBit : uint8_t{0}};
}

KeyStroke controlKey(uint8_t code) {
    switch (code) {
        case 0x0D:
            return {0x0D, 0x1C, 0};
        case 0x0A:
            return {0x0A, 0x1C, ctrlBit};  // what terminals send for Ctrl+Enter
        case 0x09:
            return {0x09, 0x0F, 0};
        case 0x08:
        case 0x7F:
            return {0x08, 0x0E, 0};
        case 0x1B:
            return {0x1B, 0x01, 0};
        case 0x00:
            return {0x00, 0x03, ctrlBit};  // Ctrl+2
        case 0x1C:
            return {0x1C, 0x2B, ctrlBit};  // Ctrl+Backslash
        case 0x1D:
            return {0x1D, 0x1B, ctrlBit};  // Ctrl+]
        case 0x1E:
            return {0x1E, 0x07, ctrlBit};  // Ctrl+6
        case 0x1F:
            return {0x1F, 0x0C, ctrlBit};  // Ctrl+-
        default:
            return {code, letterScan(code), ctrlBit};
    }
}

std::optional<KeyStroke> altKey(uint8_t ch) {
    if (ch >= '1' && ch <= '9')
        return KeyStroke{0, static_cast<uint8_t>(0x78 + (ch - '1')), altBit};
    if (ch == '0')
        return KeyStroke{0, 0x81, altBit};
    if (ch == '-')
        return KeyStroke{0, 0x82, altBit};
    if (ch == '=')
        return KeyStroke{0, 0x83, altBit};
    if (ch == ' ')
        return KeyStroke{0x20, 0x39, altBit};
    if (ch == 0x0D)
        return KeyStroke{0, 0x1C, altBit};
    if (ch == 0x09)
        return KeyStroke{0, 0xA5, altBit};
    if (ch == 0x08 || ch == 0x7F)
        return KeyStroke{0, 0x0E, altBit};
    if (ch >= 1 && ch <= 26)
        return KeyStroke{0, letterScan(ch), altBit | ctrlBit};
    const KeyOfChar k = keyOf(ch);
    if (k.scan == 0)
        return std::nullopt;
    return KeyStroke{0, k.scan, static_cast<uint8_t>(altBit | (k.shifted ? shiftBit : 0))};
}

std::optional<KeyStroke> ctrlKey(uint8_t ch) {
    if (ch >= 'a' && ch <= 'z')
        ch = static_cast<uint8_t>(ch - 'a' + 'A');
    if (ch >= 'A' && ch <= 'Z') {
        // Not controlKey: Ctrl+M and Ctrl+I are their own keys on the PC, not Enter and Tab.
        const auto code = static_cast<uint8_t>(ch & 0x1F);
        return KeyStroke{code, letterScan(code), ctrlBit};
    }
    switch (ch) {
        case '@':
            return controlKey(0x00);
        case '[':
            return KeyStroke{0x1B, 0x1A, ctrlBit};
        case '\\':
        case ']':
        case '^':
        case '_':
            return controlKey(static_cast<uint8_t>(ch & 0x1F));
        case '2':
            return controlKey(0x00);
        case '6':
            return controlKey(0x1E);
        case '-':
            return controlKey(0x1F);
        case ' ':
            return KeyStroke{0x20, 0x39, ctrlBit};
        default:
            return std::nullopt;
    }
}

KeyStroke cursorKey(CursorKey key, uint8_t flags) {
    const CursorScans& s = cursorScans[static_cast<size_t>(key)];
    const uint8_t scan = (flags & altBit) ? s.alt : (flags & ctrlBit) ? s.ctrl : s.plain;
    return KeyStroke{0, scan, flags};
}

KeyStroke functionKey(int number, uint8_t flags) {
    uint8_t scan = 0;
    if (number <= 10) {
        const auto i = static_cast<uint8_t>(number - 1);
        scan = (flags & altBit)    ? 0x68 + i
               : (flags & ctrlBit) ? 0x5E + i
               : shiftHeld(flags)  ? 0x54 + i
                                   : 0x3B + i;
    } else {
        const auto i = static_cast<uint8_t>(number - 11);
        scan = (flags & altBit)    ? 0x8B + i
               : (flags & ctrlBit) ? 0x89 + i
               : shiftHeld(flags)  ? 0x87 + i
                                   : 0x85 + i;
    }
    return KeyStroke{0, scan, flags};
}

KeyStroke editingKey(uint8_t code, uint8_t flags) {
    const bool alt = (flags & altBit) != 0, ctrl = (flags & ctrlBit) != 0;
    const bool shift = shiftHeld(flags);
    switch (code) {
        case 0x0D:
            if (alt)
                return {0, 0x1C, flags};
            return {static_cast<uint8_t>(ctrl ? 0x0A : 0x0D), 0x1C, flags};
        case 0x09:
            if (alt)
                return {0, 0xA5, flags};
            if (ctrl)
                return {0, 0x94, flags};
            return {static_cast<uint8_t>(shift ? 0 : 0x09), 0x0F, flags};
        case 0x08:
        case 0x7F:
            if (alt)
                return {0, 0x0E, flags};
            return {static_cast<uint8_t>(ctrl ? 0x7F : 0x08), 0x0E, flags};
        default:  // Esc
            return {static_cast<uint8_t>(alt ? 0 : 0x1B), 0x01, flags};
    }
}

}  // namespace frontend
