#pragma once
#include <vterm.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "machine/video/palette.h"
#include "tests/frontend/real_terminal_rules.h"

namespace testing_support {

// A terminal emulator in memory: what a real terminal would show after our bytes. Its cursor
// keeps to the margins as xterm's does; one without background colour erase fills what it
// erases or scrolls with its default background, a colour no PC screen shows (#5A0F3C).
class EmulatedTerminal {
  public:
    explicit EmulatedTerminal(int rows = 25, int columns = 80, bool backgroundColourErase = true)
        : vt_(vterm_new(rows, columns)), rules_(rows, columns, backgroundColourErase) {
        vterm_set_utf8(vt_, 1);
        screen_ = vterm_obtain_screen(vt_);
        callbacks_.settermprop = &EmulatedTerminal::onTermProp;
        vterm_screen_set_callbacks(screen_, &callbacks_, this);
        fallbacks_.osc = &EmulatedTerminal::onOsc;
        vterm_screen_set_unrecognised_fallbacks(screen_, &fallbacks_, this);
        vterm_screen_reset(screen_, 1);
        VTermState* state = vterm_obtain_state(vt_);
        if (!backgroundColourErase) {
            VTermColor fg{}, bg{};
            vterm_color_rgb(&fg, 0xAA, 0xAA, 0xAA);
            vterm_color_rgb(&bg, 0x5A, 0x0F, 0x3C);
            vterm_state_set_default_colors(state, &fg, &bg);
            vterm_screen_reset(screen_, 1);
        }
        for (int i = 0; i < 16; ++i)
            vterm_state_get_palette_color(state, i, &defaultPalette_[i]);
    }
    ~EmulatedTerminal() { vterm_free(vt_); }
    EmulatedTerminal(const EmulatedTerminal&) = delete;
    EmulatedTerminal& operator=(const EmulatedTerminal&) = delete;

    void feed(std::string_view bytes) {
        rules_.rewrite(
            bytes,
            [this] {
                const VTermPos p = cursor();
                return RealTerminalRules::Cursor{p.row, p.col};
            },
            [this](std::string_view piece) {
                if (!piece.empty())
                    vterm_input_write(vt_, piece.data(), piece.size());
            });
    }

    VTermScreenCell cell(int column, int row) const {
        VTermScreenCell c{};
        vterm_screen_get_cell(screen_, VTermPos{row, column}, &c);
        return c;
    }
    char32_t ch(int column, int row) const {
        const VTermScreenCell c = cell(column, row);
        return c.chars[0] == 0 ? U' ' : static_cast<char32_t>(c.chars[0]);
    }
    std::u32string text(int column, int row, int length) const {
        std::u32string s;
        for (int i = 0; i < length; ++i)
            s += ch(column + i, row);
        return s;
    }
    machine::Rgb fg(int column, int row) const { return rgb(cell(column, row).fg); }
    machine::Rgb bg(int column, int row) const { return rgb(cell(column, row).bg); }

    VTermPos cursor() const {
        VTermPos p{};
        vterm_state_get_cursorpos(vterm_obtain_state(vt_), &p);
        return p;
    }
    bool cursorVisible() const { return cursorVisible_; }
    int cursorShape() const { return cursorShape_; }

    // The colour a palette slot holds now.
    machine::Rgb slot(int index) const {
        VTermColor c{};
        vterm_state_get_palette_color(vterm_obtain_state(vt_), index, &c);
        return rgb(c);
    }
    // Palette commands (OSC 4) the terminal was sent and took.
    int paletteCommands() const { return paletteCommands_; }

  private:
    // OSC 4 sets slots, "N;#RRGGBB" or "N;rgb:RR/GG/BB" pairs; OSC 104 resets them.
    static int onOsc(const char* command, size_t length, void* user) {
        auto* self = static_cast<EmulatedTerminal*>(user);
        const std::string_view c(command, length);
        VTermState* state = vterm_obtain_state(self->vt_);
        if (c == "104") {
            for (int i = 0; i < 16; ++i)
                vterm_state_set_palette_color(state, i, &self->defaultPalette_[i]);
            return 1;
        }
        if (!c.starts_with("4;"))
            return 0;
        ++self->paletteCommands_;
        std::string_view rest = c.substr(2);
        while (!rest.empty()) {
            const size_t a = rest.find(';');
            if (a == std::string_view::npos)
                return 0;
            const int index = std::stoi(std::string(rest.substr(0, a)));
            size_t b = rest.find(';', a + 1);
            const std::string_view text = rest.substr(
                a + 1, b == std::string_view::npos ? std::string_view::npos : b - a - 1);
            unsigned r = 0, g = 0, bl = 0;
            if (text.size() == 7 && text[0] == '#') {
                std::sscanf(std::string(text).c_str(), "#%02x%02x%02x", &r, &g, &bl);
            } else if (std::sscanf(std::string(text).c_str(), "rgb:%x/%x/%x", &r, &g, &bl) != 3) {
                return 0;
            }
            VTermColor colour{};
            vterm_color_rgb(&colour, static_cast<uint8_t>(r), static_cast<uint8_t>(g),
                            static_cast<uint8_t>(bl));
            vterm_state_set_palette_color(state, index, &colour);
            rest = b == std::string_view::npos ? std::string_view{} : rest.substr(b + 1);
        }
        return 1;
    }

    machine::Rgb rgb(VTermColor c) const {
        vterm_screen_convert_color_to_rgb(screen_, &c);
        return {c.rgb.red, c.rgb.green, c.rgb.blue};
    }
    static int onTermProp(VTermProp prop, VTermValue* value, void* user) {
        auto* self = static_cast<EmulatedTerminal*>(user);
        if (prop == VTERM_PROP_CURSORVISIBLE)
            self->cursorVisible_ = value->boolean != 0;
        if (prop == VTERM_PROP_CURSORSHAPE)
            self->cursorShape_ = value->number;
        return 1;
    }

    VTerm* vt_;
    RealTerminalRules rules_;
    VTermScreen* screen_;
    VTermScreenCallbacks callbacks_{};
    VTermParserCallbacks fallbacks_{};
    VTermColor defaultPalette_[16]{};
    int paletteCommands_ = 0;
    bool cursorVisible_ = true;
    int cursorShape_ = VTERM_PROP_CURSORSHAPE_BLOCK;
};

}  // namespace testing_support
