#pragma once
#include <vterm.h>

#include <string>
#include <string_view>

#include "machine/palette.h"

namespace frontend_test {

// A terminal emulator in memory: what a real terminal would show after our bytes.
class EmulatedTerminal {
  public:
    explicit EmulatedTerminal(int rows = 25, int columns = 80) : vt_(vterm_new(rows, columns)) {
        vterm_set_utf8(vt_, 1);
        screen_ = vterm_obtain_screen(vt_);
        callbacks_.settermprop = &EmulatedTerminal::onTermProp;
        vterm_screen_set_callbacks(screen_, &callbacks_, this);
        vterm_screen_reset(screen_, 1);
    }
    ~EmulatedTerminal() { vterm_free(vt_); }
    EmulatedTerminal(const EmulatedTerminal&) = delete;
    EmulatedTerminal& operator=(const EmulatedTerminal&) = delete;

    void feed(std::string_view bytes) {
        if (!bytes.empty())
            vterm_input_write(vt_, bytes.data(), bytes.size());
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

  private:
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
    VTermScreen* screen_;
    VTermScreenCallbacks callbacks_{};
    bool cursorVisible_ = true;
    int cursorShape_ = VTERM_PROP_CURSORSHAPE_BLOCK;
};

}  // namespace frontend_test
