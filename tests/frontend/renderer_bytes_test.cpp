// The bytes themselves, where a lenient emulator would not tell a fault from the right thing:
// the exact colour sequences, what a fade step and a scroll cost, what a reset sends first.
#include <gtest/gtest.h>

#include <string>

#include "frontend/cursor_moves.h"
#include "frontend/frame.h"
#include "frontend/pen.h"
#include "frontend/renderer.h"
#include "tests/machine/video_test_support.h"
#include "tests/support/test_machine.h"

namespace {

using frontend::ColourDepth;
using frontend::PaletteControl;
using frontend::TerminalProfile;

const TerminalProfile direct{ColourDepth::TrueColour, PaletteControl::None, false, false, false};
const TerminalProfile palette{ColourDepth::TrueColour, PaletteControl::Osc4, false, false, false};
const TerminalProfile paletteAndMargins{ColourDepth::TrueColour, PaletteControl::Osc4, true, false};
const TerminalProfile repeats{ColourDepth::TrueColour, PaletteControl::None, false, true, true};

class RendererBytes : public ::testing::Test {
  protected:
    void SetUp() override {
        pc->video().cursorStart = 0x20;  // hidden: no cursor move after the cells
        fill(' ', 0x07);
    }
    void put(int column, int row, uint8_t ch, uint8_t attr) {
        uint8_t* cell = pc->at(0xB800, static_cast<uint16_t>((row * 80 + column) * 2));
        cell[0] = ch;
        cell[1] = attr;
    }
    void fill(uint8_t ch, uint8_t attr) {
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 80; ++c)
                put(c, r, ch, attr);
    }
    void text(int column, int row, const std::string& s, uint8_t attr) {
        for (size_t i = 0; i < s.size(); ++i)
            put(column + static_cast<int>(i), row, static_cast<uint8_t>(s[i]), attr);
    }
    std::string render(frontend::Renderer& r) {
        return r.render(frontend::captureFrame(pc.machine().panel()));
    }

    testing_support::TestMachine pc;
};

TEST_F(RendererBytes, ADirectColourIsThreeBytesInRange) {
    frontend::Renderer r(direct);
    (void)render(r);
    put(40, 12, 'X', 0x0C);
    EXPECT_EQ(render(r), "\x1b[13;41H\x1b[38;2;255;85;85mX");
    put(40, 12, 'X', 0x1C);
    EXPECT_EQ(render(r), "\x1b[D\x1b[48;2;0;0;170mX") << "back one, the background alone";
}

TEST_F(RendererBytes, AfterAResetTheFirstCellsGetEveryColourAndMode) {
    text(0, 0, "ab", 0x1E);
    frontend::Renderer r(direct);
    const std::string bytes = render(r);
    // The blanks after them keep the pen's foreground: only their background shows.
    EXPECT_EQ(
        bytes.rfind("\x1b[r\x1b[0;38;2;255;255;85;48;2;0;0;170mab\x1b[48;2;0;0;0m\x1b[78X", 0), 0u)
        << bytes.substr(0, 60);
    frontend::Renderer withPalette(palette);
    const std::string first = render(withPalette);
    // All 16 slots before any cell, one a command, then the cells by slot number.
    ASSERT_EQ(first.substr(0, 5), "\x1b[r\x1b]");
    size_t end = 0;
    for (int slot = 0; slot < 16; ++slot)
        end = first.find('\a', end) + 1;
    EXPECT_EQ(first.substr(end, 10), "\x1b[0;93;44m");
    // A terminal with left and right margins may have them on from another program.
    frontend::Renderer withMargins(paletteAndMargins);
    EXPECT_EQ(render(withMargins).rfind("\x1b[r\x1b[?69l\x1b]", 0), 0u);
}

// A renderer that forgot the terminal (invalidated) tells it the cursor's shape again, and a
// hidden cursor hidden.
TEST_F(RendererBytes, AnInvalidatedRendererSendsTheCursorAgain) {
    pc->video().cursorStart = 0x0E;  // an underline in a cell of 16 lines
    pc->video().cursorEnd = 0x0F;
    frontend::Renderer r(direct);
    EXPECT_NE(render(r).find("\x1b[4 q"), std::string::npos);
    EXPECT_EQ(render(r).find("\x1b[4 q"), std::string::npos) << "once is enough";
    r.invalidate();
    EXPECT_NE(render(r).find("\x1b[4 q"), std::string::npos);
}

// Cells between two changes: a blank whatever its blink, and a full block whatever its
// background, join the cells around them; a gap of four unchanged cells is moved over (the
// move costs what writing them does).
TEST_F(RendererBytes, WhatJoinsASegmentAndWhatIsMovedOver) {
    const struct {
        const char* what;
        uint8_t middleChar, middleAttr;
        int gap;
        const char* bytes;
    } cases[] = {
        {"a blank that does not blink", ' ', 0x07, 0, "\x1b[4;11H\x1b[5mX Y"},
        {"a full block on another background", 0xDB, 0x0F, 0,
         "\x1b[4;11H\x1b[38;2;255;255;255;48;2;0;0;170mX\xe2\x96\x88Y"},
        {"four unchanged cells", 0, 0, 4, "\x1b[4;11H\x1b[38;2;255;255;255;48;2;0;0;170mX\x1b[4CY"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fill(' ', 0x07);
        frontend::Renderer r(direct);
        (void)render(r);
        const uint8_t attr = c.gap == 0 && c.middleChar == ' ' ? 0x87 : 0x1F;
        put(10, 3, 'X', attr);
        if (c.gap == 0)
            put(11, 3, c.middleChar, c.middleAttr);
        put(12 + (c.gap > 0 ? c.gap - 1 : 0), 3, 'Y', attr);
        EXPECT_EQ(render(r), c.bytes);
    }
}

// Changes that cost the same to reach are drawn in reading order.
TEST_F(RendererBytes, TiesGoInReadingOrder) {
    frontend::Renderer r(direct);
    (void)render(r);
    put(20, 3, 'X', 0x07);
    put(20, 5, 'Y', 0x07);
    EXPECT_EQ(render(r), "\x1b[4;21HX\x1b[6;21HY");
}

TEST_F(RendererBytes, BlanksWhoseUnseenColourChangesSendNothing) {
    frontend::Renderer r(direct);
    (void)render(r);
    for (int c = 0; c < 80; ++c)
        put(c, 5, ' ', static_cast<uint8_t>(c & 15));  // foregrounds only
    put(3, 6, 0, 0x00);
    put(4, 6, 0xFF, 0x0F);  // a blank of another glyph: only its background shows
    EXPECT_EQ(render(r), "");
}

// A blank between two cells of one pen is written with them, whatever its unseen foreground:
// new, or unchanged and written again rather than moved over.
TEST_F(RendererBytes, ABlankOfAnotherForegroundJoinsTheCellsAround) {
    const struct {
        bool blankBefore;
        const char* bytes;
    } cases[] = {
        {false, "\x1b[4;11H\x1b[38;2;255;255;255;48;2;0;0;170mX Y"},
        // The blank was drawn last: the cursor and the background are there already.
        {true, "\x1b[2D\x1b[38;2;255;255;255mX Y"},
    };
    for (const auto& [blankBefore, bytes] : cases) {
        SCOPED_TRACE(blankBefore);
        fill(' ', 0x07);
        if (blankBefore)
            put(11, 3, ' ', 0x14);
        frontend::Renderer r(direct);
        (void)render(r);
        put(10, 3, 'X', 0x1F);
        put(11, 3, ' ', 0x14);
        put(12, 3, 'Y', 0x1F);
        EXPECT_EQ(render(r), bytes);
    }
}

TEST_F(RendererBytes, AFullBlockIsSentAsItselfNeverAsABlank) {
    frontend::Renderer r(direct);
    (void)render(r);
    put(3, 6, 0xDB, 0x00);  // black on black: it looks like the blank, yet it is a block
    EXPECT_EQ(render(r), "\x1b[7;4H\x1b[38;2;0;0;0m\xe2\x96\x88");
    put(3, 6, 0xDB, 0x40);  // its background is not seen
    EXPECT_EQ(render(r), "");
    put(3, 6, ' ', 0x00);
    EXPECT_EQ(render(r), "\x1b[D ") << "and the blank replaces it";
}

TEST_F(RendererBytes, ARunOfOneColourIsErased) {
    frontend::Renderer r(direct);
    (void)render(r);
    for (int c = 10; c < 50; ++c)
        put(c, 3, ' ', 0x10);
    EXPECT_EQ(render(r), "\x1b[4;11H\x1b[48;2;0;0;170m\x1b[40X");
}

// An erase of fewer than ten cells takes four bytes, so it pays from five cells on; with a
// cell to draw right after the run, the cursor's move over the run takes four more.
TEST_F(RendererBytes, AnEraseOnlyWhereItIsShorter) {
    const struct {
        int run;
        bool followed;
        const char* bytes;
    } cases[] = {
        {4, false, "\x1b[4;11H\x1b[48;2;0;0;170m    "},
        {5, false, "\x1b[4;11H\x1b[48;2;0;0;170m\x1b[5X"},
        {8, true, "\x1b[4;11H\x1b[48;2;0;0;170m        X"},
        {9, true, "\x1b[4;11H\x1b[48;2;0;0;170m\x1b[9X\x1b[9CX"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.run);
        fill(' ', 0x07);
        frontend::Renderer r(direct);
        (void)render(r);
        for (int column = 10; column < 10 + c.run; ++column)
            put(column, 3, ' ', 0x10);
        if (c.followed)
            put(10 + c.run, 3, 'X', 0x17);
        EXPECT_EQ(render(r), c.bytes);
    }
}

TEST_F(RendererBytes, ARunOfOneGlyphIsRepeated) {
    frontend::Renderer r(repeats);
    (void)render(r);
    for (int c = 10; c < 50; ++c)
        put(c, 3, 0xC4, 0x07);  // a rule of 40
    put(50, 3, 0xBF, 0x07);
    EXPECT_EQ(render(r), "\x1b[4;11H\xe2\x94\x80\x1b[39b\xe2\x94\x90");
    put(60, 3, 'a', 0x07);
    put(61, 3, 'a', 0x07);
    EXPECT_EQ(render(r), "\x1b[9Caa") << "two are cheaper written";
    for (int c = 65; c < 70; ++c)
        put(c, 3, 'b', 0x07);
    EXPECT_EQ(render(r), "\x1b[3Cbbbbb") << "and four repeats, which cost what they save";

    // A terminal that repeats only characters of one byte gets the rule written out.
    frontend::Renderer narrow({ColourDepth::TrueColour, PaletteControl::None, false, true, false});
    (void)render(narrow);
    for (int c = 10; c < 50; ++c)
        put(c, 4, 0xC4, 0x07);
    for (int c = 55; c < 75; ++c)
        put(c, 4, '.', 0x07);
    const std::string bytes = render(narrow);
    EXPECT_EQ(bytes.find("\x1b[39b"), std::string::npos);
    EXPECT_NE(bytes.find(".\x1b[19b"), std::string::npos) << bytes;
}

TEST_F(RendererBytes, AFadeStepCostsTheSlotsThatChanged) {
    frontend::Renderer r(palette);
    text(0, 0, "fade me", 0x1F);
    (void)render(r);
    machine::VideoState& v = pc->video();
    v.dac[v.attributePalette[1]] = {0, 0, 21};     // PC blue: terminal slot 4
    v.dac[v.attributePalette[15]] = {42, 42, 42};  // white: slot 15
    EXPECT_EQ(render(r), "\x1b]4;4;#000055\a\x1b]4;15;#aaaaaa\a");
    EXPECT_EQ(render(r), "");
}

TEST_F(RendererBytes, AScrollInsideAFrameIsOneCommandAndTheNewRow) {
    const auto frame = [this](int first) {
        for (int row = 1; row < 24; ++row) {
            put(0, row, 0xB3, 0x1F);
            put(79, row, 0xB3, 0x1F);
            for (int c = 1; c < 79; ++c)
                put(c, row, ' ', 0x17);
            text(1, row, "line " + std::to_string(first + row), 0x17);
        }
    };
    frontend::Renderer r(paletteAndMargins);
    frame(0);
    (void)render(r);
    frame(1);
    const std::string once = render(r);
    // The region leaves the frame's sides alone; the row laid bare needs no side drawn.
    EXPECT_EQ(once.rfind("\x1b[2;24r\x1b[?69h\x1b[2;79s", 0), 0u) << once;
    EXPECT_NE(once.find("\x1b[S"), std::string::npos);
    EXPECT_NE(once.find("\x1b[24;2H"), std::string::npos);
    EXPECT_NE(once.find("line 24"), std::string::npos);
    frame(2);
    const std::string again = render(r);
    EXPECT_EQ(again.substr(0, 3), "\x1b[S") << "the region stays set";
    EXPECT_LT(again.size(), 20u) << again;
}

TEST_F(RendererBytes, WithoutBackgroundEraseBlanksAreWrittenAndAScrollPaysForWhatItLaysBare) {
    TerminalProfile noErase = repeats;
    noErase.backgroundColourErase = false;
    const auto lines = [this](const char* a, const char* b, const char* c) {
        fill(' ', 0x07);
        text(0, 0, a, 0x07);
        text(0, 1, b, 0x07);
        text(0, 2, c, 0x07);
    };
    for (const bool erases : {true, false}) {
        SCOPED_TRACE(erases ? "background colour erase" : "none");
        frontend::Renderer r(erases ? repeats : noErase);
        lines("first line", "second line", "third line");
        (void)render(r);
        // Two short rows move up under blank ones: the scroll lays bare the bottom row, which
        // the fill shows as it is only with background colour erase.
        lines("second line", "third line", "");
        const std::string bytes = render(r);
        EXPECT_EQ(bytes.starts_with("\x1b[S"), erases) << bytes;
        for (int c = 20; c < 60; ++c)
            put(c, 10, ' ', 0x10);
        EXPECT_EQ(render(r), erases ? "\x1b[11;21H\x1b[48;2;0;0;170m\x1b[40X"
                                    : "\x1b[11;21H\x1b[48;2;0;0;170m \x1b[39b");
    }
}

// On the monochrome adapter's underlined text the pen is underlined when a scroll comes; the
// row the scroll lays bare is blank all the same (an erase draws no underline), so the fill's
// pen is not underlined and nothing of the row is drawn again.
TEST(RendererScroll, TheBareRowsPenIsNotUnderlined) {
    testing_support::TestMachine mda(testing_support::configFor(machine::Adapter::Mda, 7));
    mda->video().cursorStart = 0x20;
    const auto screen = [&mda](int first) {
        for (int row = 0; row < 25; ++row) {
            const std::string text = "underlined line " + std::to_string(first + row);
            for (int column = 0; column < 80; ++column) {
                uint8_t* cell = mda->at(0xB000, static_cast<uint16_t>((row * 80 + column) * 2));
                const bool shown = row < 24 || first == 0;
                cell[0] =
                    shown ? static_cast<uint8_t>(text[static_cast<size_t>(column) % text.size()])
                          : ' ';
                cell[1] = shown ? 0x01 : 0x07;
            }
        }
    };
    frontend::Renderer r(direct);
    screen(0);
    (void)r.render(frontend::captureFrame(mda.machine().panel()));
    screen(1);
    EXPECT_EQ(r.render(frontend::captureFrame(mda.machine().panel())), "\x1b[24m\x1b[S");
}

// An underlined blank is no blank: its underline shows.
TEST(RendererMonochrome, AnUnderlinedBlankIsDrawn) {
    testing_support::TestMachine mda(testing_support::configFor(machine::Adapter::Mda, 7));
    mda->video().cursorStart = 0x20;
    frontend::Renderer r(direct);
    (void)r.render(frontend::captureFrame(mda.machine().panel()));
    mda->at(0xB000, (3 * 80 + 10) * 2)[1] = 0x01;  // a space, underlined
    const std::string bytes = r.render(frontend::captureFrame(mda.machine().panel()));
    EXPECT_NE(bytes.find("4m "), std::string::npos) << bytes;
}

TEST(CursorMoves, TheShortestFormThatMarginsAllow) {
    struct Case {
        std::optional<frontend::CellPosition> from;
        int column, row;
        frontend::Margins margins;
        std::string want;
    };
    const frontend::Margins none;
    const frontend::Margins region{2, 22, 1, 78};
    const Case cases[] = {
        {std::nullopt, 0, 0, none, "\x1b[H"},
        {std::nullopt, 0, 4, none, "\x1b[5H"},
        {std::nullopt, 9, 4, none, "\x1b[5;10H"},
        {{{5, 4}}, 5, 4, none, ""},
        {{{5, 4}}, 6, 4, none, "\x1b[C"},
        {{{5, 4}}, 17, 4, none, "\x1b[12C"},
        {{{5, 4}}, 0, 4, none, "\r"},
        {{{5, 4}}, 4, 4, none, "\x1b[D"},
        {{{5, 4}}, 5, 5, none, "\x1b[B"},
        {{{15, 14}}, 14, 15, none, "\x1b[B\x1b[D"},
        {{{5, 4}}, 4, 5, none, "\x1b[6;5H"},
        {{{5, 4}}, 5, 20, none, "\x1b[16B"},
        {{{5, 4}}, 5, 0, none, "\x1b[d"},
        {{{5, 4}}, 5, 2, none, "\x1b[2A"},
        // Margins stop relative moves and pull a carriage return to the left margin.
        {{{5, 10}}, 5, 1, region, "\x1b[2;6H"},
        {{{5, 10}}, 5, 23, region, "\x1b[24;6H"},
        {{{5, 10}}, 0, 10, region, "\x1b[G"},
        {{{5, 10}}, 79, 10, region, "\x1b[80G"},
        {{{5, 10}}, 5, 11, region, "\x1b[B"},
        // A move that starts on a margin stops there too; a carriage return from the left
        // margin stays on it.
        {{{5, 2}}, 5, 1, region, "\x1b[2;6H"},
        {{{5, 22}}, 5, 23, region, "\x1b[24;6H"},
        {{{1, 10}}, 0, 10, region, "\x1b[G"},
        {{{78, 10}}, 79, 10, region, "\x1b[80G"},
        {{{1, 10}}, 1, 9, region, "\x1b[A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.column) + "," + std::to_string(c.row));
        EXPECT_EQ(frontend::cursorMove(c.from, c.column, c.row, c.margins), c.want);
    }
}

TEST(PenChanges, OnlyWhatChangesOrAResetWhenShorter) {
    using frontend::Pen;
    const Pen plain{0xAAAAAA, 0x000000, false, false};
    Pen blinking = plain;
    blinking.blink = true;
    blinking.underline = true;
    Pen other{0xFFFF55, 0x0000AA, false, false};
    EXPECT_EQ(frontend::penChange(std::nullopt, plain, direct),
              "\x1b[0;38;2;170;170;170;48;2;0;0;0m");
    EXPECT_EQ(frontend::penChange(plain, plain, direct), "");
    EXPECT_EQ(frontend::penChange(plain, blinking, direct), "\x1b[5;4m");
    EXPECT_EQ(frontend::penChange(blinking, plain, direct), "\x1b[25;24m");
    const Pen slots{14, 1, false, false};
    const Pen bright{15, 9, true, false};
    EXPECT_EQ(frontend::penChange(std::nullopt, slots, palette), "\x1b[0;93;44m");
    EXPECT_EQ(frontend::penChange(slots, bright, palette), "\x1b[97;104;5m");
    const Pen indexed{196, 21, false, false};
    EXPECT_EQ(
        frontend::penChange(std::nullopt, indexed,
                            {ColourDepth::Xterm256, PaletteControl::None, false, false, false}),
        "\x1b[0;38;5;196;48;5;21m");
    (void)other;
}

}  // namespace
