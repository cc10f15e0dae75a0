#include "frontend/palette_commands.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "frontend/slot_colour.h"
#include "frontend/terminal_session.h"

namespace {

using frontend::PaletteControl;
using frontend::SlotColour;

// A colour read from a terminal goes back with the digits it came with, rebuilt from its
// numbers; anything that is not exactly such a colour is none.
TEST(SlotColour, ReadsWhatTerminalsAnswerAndWritesItBackTheSame) {
    struct Case {
        const char* text;
        bool valid;
        int red = 0;  // the red component as 8-bit colour
    };
    const Case cases[] = {
        {"rgb:cdcd/0000/0000", true, 0xcd},
        {"rgb:CD/00/00", true, 0xcd},
        {"rgb:c/0/0", true, 0xcc},
        {"rgb:123/0/fff", true, 0x12},
        {"rgb:ffff/ffff/ffff", true, 0xff},
        {"rgb:12345/0/0", false},
        {"rgb:12/34", false},
        {"rgb:12/34/", false},
        {"rgb://", false},
        {"rgb:12/34/56/78", false},
        {"rgb:1g/00/00", false},
        {"rgb:12/34/56\x18", false},
        {"#123456", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto colour = SlotColour::parse(c.text);
        ASSERT_EQ(colour.has_value(), c.valid);
        if (!colour)
            continue;
        EXPECT_EQ(colour->byte(0), c.red);
        const std::string back = colour->text();
        std::string lower = c.text;
        for (char& ch : lower)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(back, lower);
    }
}

TEST(PaletteCommands, EachSlotGoesBackAsItWasReadOrIsResetAlone) {
    frontend::TerminalProfile p;
    p.palette = PaletteControl::Osc4;
    p.slotsBefore[0] = SlotColour::parse("rgb:0000/0000/0000");
    p.slotsBefore[9] = SlotColour::parse("rgb:ff/55/55");
    std::string expected;
    for (int slot = 0; slot < 16; ++slot) {
        if (slot == 0)
            expected += "\x1b]4;0;rgb:0000/0000/0000\a";
        else if (slot == 9)
            expected += "\x1b]4;9;rgb:ff/55/55\a";
        else
            expected += "\x1b]104;" + std::to_string(slot) + "\a";
    }
    EXPECT_EQ(frontend::restoreSlots(p), expected);
    EXPECT_LE(expected.size(), frontend::TerminalSession::resetBytesRoom);
    // Every slot known, at the longest a terminal answers: it fits the session's room for the
    // bytes every way out sends.
    for (auto& s : p.slotsBefore)
        s = SlotColour::parse("rgb:ffff/ffff/ffff");
    EXPECT_LE(frontend::restoreSlots(p).size(), frontend::TerminalSession::resetBytesRoom);
    p.palette = PaletteControl::LinuxConsole;
    EXPECT_EQ(frontend::restoreSlots(p), "\x1b]R");
    p.palette = PaletteControl::None;
    EXPECT_EQ(frontend::restoreSlots(p), "");
}

TEST(PaletteCommands, OneSlotACommand) {
    frontend::TextColours wanted{};
    wanted[1] = {0, 0, 0xaa};  // PC blue: terminal slot 4
    wanted[12] = {0xff, 0x55, 0x55};
    frontend::TextColours held = wanted;
    held[1] = {};
    held[12] = {};
    EXPECT_EQ(frontend::setSlots(PaletteControl::Osc4, wanted, held),
              "\x1b]4;4;#0000aa\a\x1b]4;9;#ff5555\a");
    EXPECT_EQ(frontend::setSlots(PaletteControl::LinuxConsole, wanted, held),
              "\x1b]P40000aa\x1b]P9ff5555");
    EXPECT_EQ(frontend::setSlots(PaletteControl::Osc4, wanted, wanted), "");
}

}  // namespace
