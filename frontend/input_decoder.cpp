#include "frontend/input_decoder.h"

#include <algorithm>

#include "codepage/cp437.h"
#include "frontend/pc_keys.h"

namespace frontend {

namespace {

constexpr char esc = '\x1b';
// A sequence longer than this is not one a terminal sends; drop it rather than wait forever.
constexpr size_t longestSequence = 64;

// xterm's modifier parameter: 1 + (1 shift, 2 alt, 4 ctrl, 8 meta).
uint8_t xtermModifiers(int parameter, bool alt) {
    const int bits = parameter > 1 ? parameter - 1 : 0;
    return modifierFlags((bits & 1) != 0, alt || (bits & 2) != 0 || (bits & 8) != 0,
                         (bits & 4) != 0);
}

int param(const std::vector<int>& params, size_t i, int fallback) {
    return i < params.size() && params[i] >= 0 ? params[i] : fallback;
}

std::optional<CursorKey> cursorKeyOfFinal(char final) {
    switch (final) {
        case 'A':
            return CursorKey::Up;
        case 'B':
            return CursorKey::Down;
        case 'C':
            return CursorKey::Right;
        case 'D':
            return CursorKey::Left;
        case 'H':
            return CursorKey::Home;
        case 'F':
            return CursorKey::End;
        default:
            return std::nullopt;
    }
}

// rxvt's arrows with a modifier: lower-case finals, Shift after CSI, Ctrl after SS3.
std::optional<CursorKey> rxvtArrowOfFinal(char final) {
    if (final < 'a' || final > 'd')
        return std::nullopt;
    return cursorKeyOfFinal(static_cast<char>(final - 'a' + 'A'));
}

int functionKeyOfFinal(char final) {
    return final >= 'P' && final <= 'S' ? final - 'P' + 1 : 0;
}

// The keys that terminals report as CSI number ~.
struct TildeKey {
    std::optional<CursorKey> cursor;
    int function = 0;
};

TildeKey tildeKey(int number) {
    switch (number) {
        case 1:
        case 7:
            return {CursorKey::Home, 0};
        case 2:
            return {CursorKey::Ins, 0};
        case 3:
            return {CursorKey::Del, 0};
        case 4:
        case 8:
            return {CursorKey::End, 0};
        case 5:
            return {CursorKey::PgUp, 0};
        case 6:
            return {CursorKey::PgDn, 0};
        default:
            break;
    }
    if (number >= 11 && number <= 15)
        return {std::nullopt, number - 10};  // F1-F5
    if (number >= 17 && number <= 21)
        return {std::nullopt, number - 11};  // F6-F10
    if (number == 23 || number == 24)
        return {std::nullopt, number - 12};  // F11, F12
    return {};
}

bool isFinalByte(char c) {
    return c >= 0x40 && c <= 0x7E;
}
bool isParameterByte(char c) {
    return c >= 0x30 && c <= 0x3F;
}
bool isIntermediateByte(char c) {
    return c >= 0x20 && c <= 0x2F;
}

}  // namespace

void InputDecoder::feed(std::string_view bytes, uint64_t nowUs) {
    if (bytes.empty())
        return;
    // What waited past its time is settled before the new bytes can extend it.
    expire(nowUs);
    held_.append(bytes);
    lastByteUs_ = nowUs;
    decodeHeld(false);
}

void InputDecoder::expire(uint64_t nowUs) {
    if (held_.empty() || nowUs < lastByteUs_ + escapeTimeoutUs)
        return;
    decodeHeld(true);
}

std::optional<uint64_t> InputDecoder::deadline() const {
    if (held_.empty())
        return std::nullopt;
    return lastByteUs_ + escapeTimeoutUs;
}

std::vector<InputEvent> InputDecoder::take() {
    std::vector<InputEvent> out;
    out.swap(events_);
    return out;
}

void InputDecoder::key(const machine::KeyStroke& k) {
    InputEvent e;
    e.kind = InputEvent::Kind::Key;
    e.key = k;
    events_.push_back(e);
}

void InputDecoder::decodeHeld(bool final) {
    size_t pos = 0;
    while (pos < held_.size()) {
        const std::string_view rest = std::string_view(held_).substr(pos);
        size_t used = decodeOne(rest, final);
        if (used == 0) {
            if (rest.size() < longestSequence)
                break;
            used = rest.size();  // garbage: drop it
        }
        pos += used;
    }
    held_.erase(0, pos);
}

size_t InputDecoder::decodeOne(std::string_view s, bool final) {
    const auto b = static_cast<uint8_t>(s[0]);
    if (b == 0x1B)
        return decodeEscape(s, final);
    if (b >= 0x80)
        return decodeUtf8(s, final);
    if (b < 0x20 || b == 0x7F) {
        key(controlKey(b));
    } else {
        key(typedKey(b));
    }
    return 1;
}

size_t InputDecoder::decodeEscape(std::string_view s, bool final) {
    if (s.size() == 1) {
        if (!final)
            return 0;
        key(controlKey(0x1B));
        return 1;
    }
    const char next = s[1];
    if (next == '[')
        return decodeCsi(s, 2, false, final);
    if (next == 'O')
        return decodeSs3(s, 2, false, final);
    if (next == esc) {
        // Esc Esc [ ... is how some terminals send a key of the cursor block with Alt.
        if (s.size() == 2 && !final)
            return 0;
        if (s.size() > 2 && s[2] == '[')
            return decodeCsi(s, 3, true, final);
        if (s.size() > 2 && s[2] == 'O')
            return decodeSs3(s, 3, true, final);
        key(controlKey(0x1B));
        return 1;
    }
    const auto ch = static_cast<uint8_t>(next);
    if (ch >= 0x80)
        return 1;  // Esc before a multi-byte character: the character stands alone
    if (const auto k = altKey(ch))
        key(*k);
    return 2;
}

size_t InputDecoder::decodeCsi(std::string_view s, size_t start, bool alt, bool final) {
    size_t i = start;
    char prefix = 0;
    if (i < s.size() && (s[i] == '<' || s[i] == '?' || s[i] == '>' || s[i] == '='))
        prefix = s[i++];
    // The Linux console's F1 to F5: CSI [ A .. E.
    if (i < s.size() && s[i] == '[' && prefix == 0) {
        if (i + 1 >= s.size()) {
            if (!final)
                return 0;
            return s.size();
        }
        const char c = s[i + 1];
        if (!isFinalByte(c))
            return i + 1;  // broken sequence; what follows is read on its own
        if (c >= 'A' && c <= 'E')
            key(functionKey(c - 'A' + 1, xtermModifiers(1, alt)));
        return i + 2;
    }

    // Terminals without SGR reports send the old form: CSI M and three bytes of 32 + value.
    if (prefix == 0 && i < s.size() && s[i] == 'M') {
        if (i + 3 >= s.size())
            return final ? s.size() : 0;
        const auto value = [&](size_t at) { return static_cast<uint8_t>(s[at]) - 32; };
        const int b = value(i + 1);
        mouseReport({b, value(i + 2), value(i + 3)}, (b & 3) != 3);
        return i + 4;
    }

    std::vector<int> params;
    int current = -1;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            current = std::min((current < 0 ? 0 : current) * 10 + (c - '0'), 100000);
        } else if (c == ';' || c == ':') {
            params.push_back(current);
            current = -1;
        } else if (isParameterByte(c) || isIntermediateByte(c)) {
            // Not used by any key we know; keep reading to the final byte.
        } else if (isFinalByte(c)) {
            params.push_back(current);
            interpretCsi(prefix, params, c, alt);
            return i + 1;
        } else {
            return i;  // broken sequence; what follows is read on its own
        }
    }
    if (!final)
        return 0;
    // Time is up with no final byte. Esc [ alone was Alt+[; anything longer is dropped.
    if (s.size() == start && start == 2) {
        if (const auto k = altKey('['))
            key(*k);
    }
    return s.size();
}

size_t InputDecoder::decodeSs3(std::string_view s, size_t start, bool alt, bool final) {
    size_t i = start;
    int modifiers = 1;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
        modifiers = s[i++] - '0';
    if (i >= s.size()) {
        if (!final)
            return 0;
        if (s.size() == 2 && start == 2) {
            if (const auto k = altKey('O'))
                key(*k);
        }
        return s.size();
    }
    const char c = s[i];
    if (!isFinalByte(c))
        return i;  // broken sequence; what follows is read on its own
    const uint8_t flags = xtermModifiers(modifiers, alt);
    if (const auto cursor = cursorKeyOfFinal(c)) {
        key(cursorKey(*cursor, flags));
    } else if (const int f = functionKeyOfFinal(c)) {
        key(functionKey(f, flags));
    } else if (const auto arrow = rxvtArrowOfFinal(c)) {
        key(cursorKey(*arrow, static_cast<uint8_t>(flags | machine::ctrlFlag)));
    } else if (c == 'M') {
        key(editingKey(0x0D, flags));
    }
    return i + 1;
}

size_t InputDecoder::decodeUtf8(std::string_view s, bool final) {
    const auto lead = static_cast<uint8_t>(s[0]);
    size_t length = 0;
    char32_t c = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        c = lead & 0x07;
    } else {
        return 1;  // a stray continuation byte
    }
    for (size_t i = 1; i < length; ++i) {
        if (i >= s.size())
            return final ? s.size() : 0;
        const auto b = static_cast<uint8_t>(s[i]);
        if ((b & 0xC0) != 0x80)
            return i;
        c = (c << 6) | (b & 0x3F);
    }
    if (const auto code = codepage::unicodeToCp437(c))
        key(typedKey(*code));
    return length;
}

void InputDecoder::interpretCsi(char prefix, const std::vector<int>& params, char final, bool alt) {
    if (prefix == '<') {
        if (final == 'M' || final == 'm')
            mouseReport(params, final == 'M');
        return;
    }
    if (prefix != 0)
        return;

    const uint8_t flags = xtermModifiers(param(params, 1, 1), alt);
    if (const auto cursor = cursorKeyOfFinal(final)) {
        key(cursorKey(*cursor, flags));
    } else if (const int f = functionKeyOfFinal(final)) {
        key(functionKey(f, flags));
    } else if (const auto arrow = rxvtArrowOfFinal(final)) {
        key(cursorKey(*arrow, static_cast<uint8_t>(flags | machine::leftShiftFlag)));
    } else if (final == '~' || final == '^' || final == '$' || final == '@') {
        // rxvt says the modifiers with the final byte instead of a parameter.
        const bool rxvtCtrl = final == '^' || final == '@';
        const bool rxvtShift = final == '$' || final == '@';
        const uint8_t all = static_cast<uint8_t>(flags | modifierFlags(rxvtShift, false, rxvtCtrl));
        const TildeKey k = tildeKey(param(params, 0, 0));
        if (k.cursor)
            key(cursorKey(*k.cursor, all));
        if (k.function != 0)
            key(functionKey(k.function, all));
    } else if (final == 'Z') {
        key(editingKey(0x09, static_cast<uint8_t>(flags | modifierFlags(true, false, false))));
    } else if (final == 'u') {
        const int code = param(params, 0, 0);
        const bool ctrl = (flags & machine::ctrlFlag) != 0;
        const bool altHeld = (flags & machine::altFlag) != 0;
        if (code == 0x0D || code == 0x09 || code == 0x08 || code == 0x7F || code == 0x1B) {
            key(editingKey(static_cast<uint8_t>(code), flags));
        } else if (code > 0x20 && code < 0x7F) {
            const auto ch = static_cast<uint8_t>(code);
            const auto k = altHeld ? altKey(ch) : ctrl ? ctrlKey(ch) : typedKey(ch);
            if (k)
                key(*k);
        } else if (code == 0x20) {
            key(machine::KeyStroke{0x20, 0x39, flags});
        } else if (code > 0x7F && !ctrl && !altHeld) {
            if (const auto c = codepage::unicodeToCp437(static_cast<char32_t>(code)))
                key(typedKey(*c));
        }
    }
}

void InputDecoder::mouseReport(const std::vector<int>& params, bool press) {
    const int b = param(params, 0, 0);
    if ((b & 64) != 0) {
        if (press)
            wheelStep(b);
        return;
    }
    const int button = b & 3;
    const bool motion = (b & 32) != 0;
    // Terminal order is left, middle, right; the driver's bits are left, right, middle.
    static constexpr uint8_t driverBit[3] = {1, 4, 2};
    if (!press) {
        buttons_ = button == 3 ? 0 : static_cast<uint8_t>(buttons_ & ~driverBit[button]);
    } else if (button != 3) {
        buttons_ = static_cast<uint8_t>(buttons_ | driverBit[button]);
    } else if (motion) {
        buttons_ = 0;  // moving with no button held
    }
    InputEvent e;
    e.kind = InputEvent::Kind::Mouse;
    e.mouse.column = static_cast<uint8_t>(std::clamp(param(params, 1, 1) - 1, 0, 255));
    e.mouse.row = static_cast<uint8_t>(std::clamp(param(params, 2, 1) - 1, 0, 255));
    e.mouse.buttons = buttons_;
    events_.push_back(e);
}

// The PC mouse has no wheel, so a step scrolls the way the keyboard would: three lines, the
// step desktops scroll by. Buttons 4 and 5 (codes 64, 65) are up and down; the
// sideways pair (66, 67) has no key that means the same to every program, so it is dropped.
// Modifiers held with the wheel are left out: with Shift or Ctrl an arrow is another key,
// which a program may ignore (docview does), and the wheel is there to scroll.
void InputDecoder::wheelStep(int code) {
    const int button = code & 3;
    if (button > 1)
        return;
    const machine::KeyStroke arrow = cursorKey(button == 0 ? CursorKey::Up : CursorKey::Down, 0);
    for (int i = 0; i < wheelStepLines; ++i)
        key(arrow);
}

}  // namespace frontend
