#include "frontend/input_decoder.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using frontend::InputDecoder;
using frontend::InputEvent;
using frontend::MouseReport;
using machine::KeyStroke;

constexpr uint8_t S = machine::leftShiftFlag, C = machine::ctrlFlag, A = machine::altFlag;

std::string show(const KeyStroke& k) {
    char text[32];
    std::snprintf(text, sizeof text, "%02X/%02X/%X", k.ch, k.scan, k.flags);
    return text;
}

std::string show(const std::vector<KeyStroke>& keys) {
    std::string s;
    for (const KeyStroke& k : keys)
        s += show(k) + " ";
    return s;
}

std::vector<KeyStroke> keysOf(const std::vector<InputEvent>& events) {
    std::vector<KeyStroke> keys;
    for (const InputEvent& e : events)
        if (e.kind == InputEvent::Kind::Key)
            keys.push_back(e.key);
    return keys;
}

// Everything the bytes mean, with any Esc at the end settled by the timeout.
std::vector<KeyStroke> decodeKeys(const std::string& bytes) {
    InputDecoder d;
    d.feed(bytes, 0);
    d.expire(InputDecoder::escapeTimeoutUs);
    return keysOf(d.take());
}

struct KeyCase {
    const char* bytes;
    std::vector<KeyStroke> keys;
};

TEST(InputDecoder, DecodesWhatTerminalsSend) {
    const KeyCase cases[] = {
        // Typed characters, with the US keyboard's scan codes.
        {"a", {{'a', 0x1E, 0}}},
        {"A", {{'A', 0x1E, S}}},
        {"7", {{'7', 0x08, 0}}},
        {"?", {{'?', 0x35, S}}},
        {" ", {{' ', 0x39, 0}}},
        {"\xC3\xA9", {{0x82, 0, 0}}},      // é
        {"\xE2\x96\x91", {{0xB0, 0, 0}}},  // ░
        {"\xE2\x82\xAC", {}},              // € has no place in the code page
        // Beyond the code page's plane, though the bits after the lead spell ─ (U+2500).
        {"\xF2\x94\x80\x80", {}},
        {"\xC3"
         "a",
         {{'a', 0x1E, 0}}},  // a lead byte without its continuation: the next key stands
        // Control keys.
        {"\r", {{0x0D, 0x1C, 0}}},
        {"\t", {{0x09, 0x0F, 0}}},
        {"\x7F", {{0x08, 0x0E, 0}}},
        {"\x08", {{0x08, 0x0E, 0}}},
        {"\x1B", {{0x1B, 0x01, 0}}},
        {"\x01", {{0x01, 0x1E, C}}},
        {"\x1A", {{0x1A, 0x2C, C}}},
        {"\x03", {{0x03, 0x2E, C}}},
        // Function keys in every common spelling.
        {"\x1BOP", {{0, 0x3B, 0}}},
        {"\x1B[11~", {{0, 0x3B, 0}}},
        {"\x1B[[A", {{0, 0x3B, 0}}},
        {"\x1BOS", {{0, 0x3E, 0}}},
        {"\x1B[15~", {{0, 0x3F, 0}}},
        {"\x1B[18~", {{0, 0x41, 0}}},
        {"\x1B[21~", {{0, 0x44, 0}}},
        {"\x1B[23~", {{0, 0x85, 0}}},
        {"\x1B[24~", {{0, 0x86, 0}}},
        {"\x1B[1;2P", {{0, 0x54, S}}},
        {"\x1B[1;5P", {{0, 0x5E, C}}},
        {"\x1B[1;3P", {{0, 0x68, A}}},
        {"\x1BO5P", {{0, 0x5E, C}}},
        {"\x1B[15;5~", {{0, 0x62, C}}},  // Ctrl+F5: the program sees 354
        {"\x1B[21;2~", {{0, 0x5D, S}}},
        {"\x1B[21;3~", {{0, 0x71, A}}},
        {"\x1B[24;5~", {{0, 0x8A, C}}},
        {"\x1B[[E", {{0, 0x3F, 0}}},  // the console's F5
        // The cursor block, plain and with modifiers.
        {"\x1B[A", {{0, 0x48, 0}}},
        {"\x1BOA", {{0, 0x48, 0}}},
        {"\x1B[B", {{0, 0x50, 0}}},
        {"\x1B[D", {{0, 0x4B, 0}}},
        {"\x1B[C", {{0, 0x4D, 0}}},
        {"\x1B[H", {{0, 0x47, 0}}},
        {"\x1B[F", {{0, 0x4F, 0}}},
        {"\x1B[1~", {{0, 0x47, 0}}},
        {"\x1B[4~", {{0, 0x4F, 0}}},
        {"\x1B[5~", {{0, 0x49, 0}}},
        {"\x1B[6~", {{0, 0x51, 0}}},
        {"\x1B[2~", {{0, 0x52, 0}}},
        {"\x1B[3~", {{0, 0x53, 0}}},
        {"\x1B[1;2A", {{0, 0x48, S}}},
        {"\x1B[1;3A", {{0, 0x98, A}}},
        {"\x1B[1;9A", {{0, 0x98, A}}},    // Meta, which the PC knows as Alt
        {"\x1B[1;5:1A", {{0, 0x8D, C}}},  // kitty's event type after a colon
        {"\x1B[1;5A", {{0, 0x8D, C}}},
        {"\x1B[1;5B", {{0, 0x91, C}}},
        {"\x1B[1;5D", {{0, 0x73, C}}},
        {"\x1B[1;5C", {{0, 0x74, C}}},
        {"\x1B[1;5H", {{0, 0x77, C}}},
        {"\x1B[1;5F", {{0, 0x75, C}}},
        {"\x1B[5;5~", {{0, 0x84, C}}},  // Ctrl+PgUp: 388
        {"\x1B[6;5~", {{0, 0x76, C}}},  // Ctrl+PgDn: 374
        {"\x1B[1;3B", {{0, 0xA0, A}}},
        {"\x1B[1;3D", {{0, 0x9B, A}}},
        {"\x1B[1;3C", {{0, 0x9D, A}}},
        {"\x1B[5;2~", {{0, 0x49, S}}},
        {"\x1B[5^", {{0, 0x84, C}}},      // rxvt
        {"\x1B[5@", {{0, 0x84, S | C}}},  // rxvt's Ctrl+Shift
        {"\x1BOM", {{0x0D, 0x1C, 0}}},    // keypad Enter
        {"\x1B[a", {{0, 0x48, S}}},       // rxvt Shift+Up
        {"\x1BOd", {{0, 0x73, C}}},       // rxvt Ctrl+Left
        {"\x1B\x1B[A", {{0, 0x98, A}}},   // Alt by an Esc in front
        {"\x1B[Z", {{0, 0x0F, S}}},
        // Alt and Ctrl with characters.
        {"\x1Bx", {{0, 0x2D, A}}},
        {"\x1B"
         "1",
         {{0, 0x78, A}}},
        {"\x1B\x7F", {{0, 0x0E, A}}},
        {"\x1B\xC3\xA9", {{0x82, 0, 0}}},    // Alt+é: the PC has none, é stands alone
        {"\x1B[105;5u", {{0x09, 0x17, C}}},  // Ctrl+I, not Tab
        {"\x1B[13;5u", {{0x0A, 0x1C, C}}},
        {"\x1B[50;5u", {{0x00, 0x03, C}}},
        {"\x1B[49;5u", {}},              // Ctrl+1 is no key on the PC
        {"\x1B[233;5u", {}},             // nor Ctrl+é
        {"\x1B[97;7u", {{0, 0x1E, A}}},  // Ctrl+Alt+A is Alt+A, as the PC has it
        // A terminal's late answers to the probe are no keys.
        {"\x1B[?62;4c", {}},
        {"\x1B[>41;379;0c", {}},
        {"\x1B[=1c", {}},
        // Esc Esc [ with nothing after it is dropped; only Esc [ alone is Alt+[.
        {"\x1B\x1B[", {}},
        // A byte that cannot end Esc O or the console's Esc [ [ is read on its own: the
        // next key's Esc, Enter.
        {"\x1BO\x1B[A", {{0, 0x48, 0}}},
        {"\x1BO\r", {{0x0D, 0x1C, 0}}},
        {"\x1B[[\x1B[A", {{0, 0x48, 0}}},
        {"\x1B[[\r", {{0x0D, 0x1C, 0}}},
        // Two Escs are two Esc keys; several keys in one read.
        {"\x1B\x1B", {{0x1B, 0x01, 0}, {0x1B, 0x01, 0}}},
        {"ab\x1B[Ac", {{'a', 0x1E, 0}, {'b', 0x30, 0}, {0, 0x48, 0}, {'c', 0x2E, 0}}},
    };
    for (const KeyCase& c : cases) {
        EXPECT_EQ(show(decodeKeys(c.bytes)), show(c.keys)) << "bytes: " << c.bytes + 0;
    }
}

TEST(InputDecoder, EscAloneWaitsForItsTimeout) {
    InputDecoder d;
    d.feed("\x1B", 1000);
    EXPECT_TRUE(d.take().empty());
    ASSERT_TRUE(d.deadline().has_value());
    EXPECT_EQ(*d.deadline(), 1000 + InputDecoder::escapeTimeoutUs);
    d.expire(1000 + InputDecoder::escapeTimeoutUs - 1);
    EXPECT_TRUE(d.take().empty());
    d.expire(1000 + InputDecoder::escapeTimeoutUs);
    EXPECT_EQ(show(keysOf(d.take())), show({{0x1B, 0x01, 0}}));
    EXPECT_FALSE(d.deadline().has_value());

    // A byte that comes too late does not make a sequence with the Esc.
    d.feed("\x1B", 0);
    d.feed("x", 60'000);
    EXPECT_EQ(show(keysOf(d.take())), show({{0x1B, 0x01, 0}, {'x', 0x2D, 0}}));

    // Esc [ with nothing after it was Alt+[.
    d.feed("\x1B[", 0);
    d.expire(InputDecoder::escapeTimeoutUs);
    EXPECT_EQ(show(keysOf(d.take())), show({{0, 0x1A, A}}));
}

TEST(InputDecoder, JoinsSequencesSplitAcrossReads) {
    const struct {
        std::vector<std::string> pieces;
        KeyStroke expected;
    } splits[] = {
        {{"\x1B", "[A"}, {0, 0x48, 0}},    {{"\x1B[", "A"}, {0, 0x48, 0}},
        {{"\x1B[1;", "5A"}, {0, 0x8D, C}}, {{"\x1B[1", ";5", "A"}, {0, 0x8D, C}},
        {{"\x1BO", "P"}, {0, 0x3B, 0}},
    };
    for (const auto& split : splits) {
        InputDecoder d;
        uint64_t t = 0;
        for (const std::string& p : split.pieces) {
            d.feed(p, t);
            t += 10'000;  // well inside the Esc timeout
        }
        EXPECT_EQ(show(keysOf(d.take())), show(std::vector<KeyStroke>{split.expected}))
            << split.pieces[1];
    }

    InputDecoder d;
    d.feed("\xC3", 0);
    EXPECT_TRUE(d.take().empty());
    d.feed("\xA9", 10);
    EXPECT_EQ(show(keysOf(d.take())), show({{0x82, 0, 0}}));

    d.feed("\x1B[<0;1", 0);
    d.feed("0;5M", 10);
    const auto events = d.take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, InputEvent::Kind::Mouse);
    EXPECT_EQ(events[0].mouse, (MouseReport{9, 4, 1}));
}

TEST(InputDecoder, DropsRunawaySequences) {
    InputDecoder d;
    d.feed("\x1B[" + std::string(100, '1'), 0);
    d.feed("a", 10);
    EXPECT_EQ(show(keysOf(d.take())), show({{'a', 0x1E, 0}}));
}

std::vector<MouseReport> mouseOf(const std::vector<InputEvent>& events) {
    std::vector<MouseReport> reports;
    for (const InputEvent& e : events)
        if (e.kind == InputEvent::Kind::Mouse)
            reports.push_back(e.mouse);
    return reports;
}

TEST(InputDecoder, TracksMouseButtonsFromSgrReports) {
    InputDecoder d;
    d.feed("\x1B[<0;10;5M\x1B[<32;12;6M\x1B[<2;12;6M\x1B[<0;12;6m\x1B[<2;12;6m", 0);
    d.feed("\x1B[<1;1;1M\x1B[<64;3;3M\x1B[<1;300;1m", 0);  // middle, a wheel step, far right
    const std::vector<MouseReport> expected = {{9, 4, 1},  {11, 5, 1}, {11, 5, 3}, {11, 5, 2},
                                               {11, 5, 0}, {0, 0, 4},  {255, 0, 0}};
    EXPECT_EQ(mouseOf(d.take()), expected);

    // The old encoding, from terminals without SGR reports: a release names no button.
    d.feed("\x1B[M\x22\x2A\x25\x1B[M\x20\x2A\x25\x1B[M\x23\x2B\x25", 0);
    const std::vector<MouseReport> old = {{9, 4, 2}, {9, 4, 3}, {10, 4, 0}};
    EXPECT_EQ(mouseOf(d.take()), old);
    // Cut before its last byte, it waits for it.
    d.feed("\x1B[M\x20\x2A", 0);
    d.feed("\x25", 0);
    EXPECT_EQ(mouseOf(d.take()), (std::vector<MouseReport>{{9, 4, 1}}));
    d.feed("\x1B[M\x23\x2A\x25", 0);
    (void)d.take();

    // An empty button parameter is the left button.
    d.feed("\x1B[<;10;5M\x1B[<;10;5m", 0);
    EXPECT_EQ(mouseOf(d.take()), (std::vector<MouseReport>{{9, 4, 1}, {9, 4, 0}}));

    // A release the terminal never sent: motion with no button held lets go of them all.
    d.feed("\x1B[<0;10;5M\x1B[<35;11;5M", 0);
    const std::vector<MouseReport> moved = {{9, 4, 1}, {10, 4, 0}};
    EXPECT_EQ(mouseOf(d.take()), moved);
}

TEST(InputDecoder, WheelStepsBecomeThreeArrowKeys) {
    const KeyStroke up{0, 0x48, 0}, down{0, 0x50, 0};
    const KeyCase cases[] = {
        {"\x1B[<64;10;5M", {up, up, up}},
        {"\x1B[<65;10;5M", {down, down, down}},
        {"\x1B[<64;10;5M\x1B[<65;1;1M", {up, up, up, down, down, down}},
        // Shift, Alt or Ctrl held with the wheel: it still scrolls.
        {"\x1B[<68;10;5M", {up, up, up}},
        {"\x1B[<96;10;5M", {up, up, up}},  // with the motion bit, as under any-event tracking
        {"\x1B[<72;10;5M", {up, up, up}},
        {"\x1B[<81;10;5M", {down, down, down}},
        {"\x1B[<93;10;5M", {down, down, down}},
        // A wheel has no release; a terminal that sends one anyway does not scroll twice.
        {"\x1B[<64;10;5m", {}},
        // Sideways steps have no key of their own.
        {"\x1B[<66;10;5M\x1B[<67;10;5M", {}},
        // The old encoding: 32 + code in one byte.
        {"\x1B[M`*%", {up, up, up}},
        {"\x1B[Ma*%", {down, down, down}},
        {"\x1B[Mq*%", {down, down, down}},
        {"\x1B[Mb*%\x1B[Mc*%", {}},
    };
    for (const KeyCase& c : cases) {
        EXPECT_EQ(show(decodeKeys(c.bytes)), show(c.keys)) << "bytes: " << c.bytes + 1;
    }
}

TEST(InputDecoder, WheelLeavesTheButtonsAndThePointerAlone) {
    InputDecoder d;
    d.feed("\x1B[<0;10;5M\x1B[<64;40;20M\x1B[<32;11;5M", 0);
    const std::vector<InputEvent> events = d.take();
    EXPECT_EQ(mouseOf(events), (std::vector<MouseReport>{{9, 4, 1}, {10, 4, 1}}));
    EXPECT_EQ(keysOf(events).size(), size_t{InputDecoder::wheelStepLines});
}

// libvterm plays the terminal: the bytes it sends for keys must decode to the PC's keys.
class FromLibvterm : public ::testing::Test {
  protected:
    FromLibvterm() : vt_(vterm_new(25, 80)) {
        vterm_set_utf8(vt_, 1);
        // Key encoding looks at the terminal's modes, which live in its state.
        vterm_state_reset(vterm_obtain_state(vt_), 1);
    }
    ~FromLibvterm() override { vterm_free(vt_); }

    std::string output() {
        char buffer[256];
        const size_t n = vterm_output_read(vt_, buffer, sizeof buffer);
        return std::string(buffer, n);
    }
    std::vector<KeyStroke> key(VTermKey k, VTermModifier mod) {
        vterm_keyboard_key(vt_, k, mod);
        return decodeKeys(output());
    }
    std::vector<KeyStroke> unichar(uint32_t c, VTermModifier mod) {
        vterm_keyboard_unichar(vt_, c, mod);
        return decodeKeys(output());
    }

    VTerm* vt_;
};

TEST_F(FromLibvterm, CursorBlockWithEveryModifier) {
    const struct {
        VTermKey key;
        uint8_t plain, ctrl, alt;
    } keys[] = {
        {VTERM_KEY_UP, 0x48, 0x8D, 0x98},     {VTERM_KEY_DOWN, 0x50, 0x91, 0xA0},
        {VTERM_KEY_LEFT, 0x4B, 0x73, 0x9B},   {VTERM_KEY_RIGHT, 0x4D, 0x74, 0x9D},
        {VTERM_KEY_HOME, 0x47, 0x77, 0x97},   {VTERM_KEY_END, 0x4F, 0x75, 0x9F},
        {VTERM_KEY_PAGEUP, 0x49, 0x84, 0x99}, {VTERM_KEY_PAGEDOWN, 0x51, 0x76, 0xA1},
        {VTERM_KEY_INS, 0x52, 0x92, 0xA2},    {VTERM_KEY_DEL, 0x53, 0x93, 0xA3},
    };
    for (const auto& k : keys) {
        EXPECT_EQ(show(key(k.key, VTERM_MOD_NONE)), show({{0, k.plain, 0}})) << k.key;
        EXPECT_EQ(show(key(k.key, VTERM_MOD_SHIFT)), show({{0, k.plain, S}})) << k.key;
        EXPECT_EQ(show(key(k.key, VTERM_MOD_CTRL)), show({{0, k.ctrl, C}})) << k.key;
        EXPECT_EQ(show(key(k.key, VTERM_MOD_ALT)), show({{0, k.alt, A}})) << k.key;
    }
}

TEST_F(FromLibvterm, FunctionKeysWithEveryModifier) {
    for (int n = 1; n <= 12; ++n) {
        const auto fk = static_cast<VTermKey>(VTERM_KEY_FUNCTION(n));
        const auto i = static_cast<uint8_t>(n <= 10 ? n - 1 : n - 11);
        const uint8_t plain = n <= 10 ? 0x3B + i : 0x85 + i;
        const uint8_t shift = n <= 10 ? 0x54 + i : 0x87 + i;
        const uint8_t ctrl = n <= 10 ? 0x5E + i : 0x89 + i;
        const uint8_t alt = n <= 10 ? 0x68 + i : 0x8B + i;
        EXPECT_EQ(show(key(fk, VTERM_MOD_NONE)), show({{0, plain, 0}})) << "F" << n;
        EXPECT_EQ(show(key(fk, VTERM_MOD_SHIFT)), show({{0, shift, S}})) << "F" << n;
        EXPECT_EQ(show(key(fk, VTERM_MOD_CTRL)), show({{0, ctrl, C}})) << "F" << n;
        EXPECT_EQ(show(key(fk, VTERM_MOD_ALT)), show({{0, alt, A}})) << "F" << n;
    }
}

TEST_F(FromLibvterm, EditingKeysAndCharacters) {
    const struct {
        std::vector<KeyStroke> got;
        std::vector<KeyStroke> expected;
        const char* what;
    } cases[] = {
        {key(VTERM_KEY_ENTER, VTERM_MOD_NONE), {{0x0D, 0x1C, 0}}, "Enter"},
        {key(VTERM_KEY_TAB, VTERM_MOD_NONE), {{0x09, 0x0F, 0}}, "Tab"},
        {key(VTERM_KEY_BACKSPACE, VTERM_MOD_NONE), {{0x08, 0x0E, 0}}, "Backspace"},
        {key(VTERM_KEY_ESCAPE, VTERM_MOD_NONE), {{0x1B, 0x01, 0}}, "Esc"},
        {key(VTERM_KEY_TAB, VTERM_MOD_SHIFT), {{0, 0x0F, S}}, "Shift+Tab"},
        {key(VTERM_KEY_ENTER, VTERM_MOD_CTRL), {{0x0A, 0x1C, C}}, "Ctrl+Enter"},
        {key(VTERM_KEY_ENTER, VTERM_MOD_ALT), {{0, 0x1C, A}}, "Alt+Enter"},
        {key(VTERM_KEY_BACKSPACE, VTERM_MOD_CTRL), {{0x7F, 0x0E, C}}, "Ctrl+Backspace"},
        {unichar('a', VTERM_MOD_NONE), {{'a', 0x1E, 0}}, "a"},
        {unichar('A', VTERM_MOD_SHIFT), {{'A', 0x1E, S}}, "A"},
        {unichar('c', VTERM_MOD_CTRL), {{0x03, 0x2E, C}}, "Ctrl+C"},
        {unichar('x', VTERM_MOD_ALT), {{0, 0x2D, A}}, "Alt+X"},
        {unichar('i', VTERM_MOD_CTRL), {{0x09, 0x17, C}}, "Ctrl+I"},
        {unichar('m', VTERM_MOD_CTRL), {{0x0D, 0x32, C}}, "Ctrl+M"},
        {unichar('5', VTERM_MOD_ALT), {{0, 0x7C, A}}, "Alt+5"},
        {unichar(0xE9, VTERM_MOD_NONE), {{0x82, 0, 0}}, "e acute"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(show(c.got), show(c.expected)) << c.what;
}

TEST_F(FromLibvterm, MouseInSgrMode) {
    const std::string enable = "\x1B[?1002h\x1B[?1006h";
    vterm_input_write(vt_, enable.data(), enable.size());
    InputDecoder d;
    auto step = [&] { d.feed(output(), 0); };
    vterm_mouse_move(vt_, 4, 9, VTERM_MOD_NONE);
    step();
    vterm_mouse_button(vt_, 1, true, VTERM_MOD_NONE);
    step();
    vterm_mouse_move(vt_, 5, 12, VTERM_MOD_NONE);  // a drag
    step();
    vterm_mouse_button(vt_, 3, true, VTERM_MOD_NONE);
    step();
    vterm_mouse_button(vt_, 1, false, VTERM_MOD_NONE);
    step();
    vterm_mouse_button(vt_, 3, false, VTERM_MOD_NONE);
    step();
    vterm_mouse_button(vt_, 2, true, VTERM_MOD_NONE);
    step();
    const std::vector<MouseReport> expected = {{9, 4, 1},  {12, 5, 1}, {12, 5, 3},
                                               {12, 5, 2}, {12, 5, 0}, {12, 5, 4}};
    EXPECT_EQ(mouseOf(d.take()), expected);
}

TEST_F(FromLibvterm, WheelInSgrModeScrollsByArrows) {
    const std::string enable = "\x1B[?1000h\x1B[?1006h";
    vterm_input_write(vt_, enable.data(), enable.size());
    vterm_mouse_move(vt_, 4, 9, VTERM_MOD_NONE);
    vterm_mouse_button(vt_, 4, true, VTERM_MOD_NONE);
    vterm_mouse_button(vt_, 5, true, VTERM_MOD_CTRL);
    const KeyStroke up{0, 0x48, 0}, down{0, 0x50, 0};
    EXPECT_EQ(show(decodeKeys(output())), show({up, up, up, down, down, down}));
}

}  // namespace
