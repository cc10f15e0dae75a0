/*
 * Writes character and attribute bytes into an emulated machine's video memory, captures a frame
 * from it, turns the frame into terminal bytes and asks an emulated terminal what it now shows.
 * The renderer sends differences from its previous frame, so its output has to reach the same
 * terminal, in order, for the two to stay in step. Where economy matters, the bytes themselves are
 * examined before they are fed. The monochrome test sets up its own machine for another adapter,
 * and the graphics-mode test stops at the captured frame, with no terminal involved.
 */
#include "frontend/renderer.h"

#include <gtest/gtest.h>

#include <string>

#include "frontend/frame.h"
#include "machine/video/palette.h"
#include "tests/frontend/emulated_terminal.h"
#include "tests/support/test_machine.h"

namespace {

using frontend::captureFrame;
using frontend::ColourDepth;
using frontend::Renderer;
using machine::Rgb;
using testing_support::EmulatedTerminal;

// Machine, renderer and terminal live for one whole test, so a second draw() tests an update on
// top of the first. GoogleTest builds a new fixture for each test, and nothing carries over
// between them.
class RendererTest : public ::testing::Test {
  protected:
    void put(int column, int row, uint8_t ch, uint8_t attr) {
        const machine::VideoState& v = pc->video();
        // Two bytes a cell, 80 cells a row: column 79 of row 24 is at (24 * 80 + 79) * 2 = 3998.
        // Nothing checks the range, so callers must stay within 80 by 25.
        uint8_t* cell = pc->at(v.textSegment(), static_cast<uint16_t>((row * 80 + column) * 2));
        cell[0] = ch;
        cell[1] = attr;
    }
    void putText(int column, int row, const std::string& text, uint8_t attr) {
        for (size_t i = 0; i < text.size(); ++i)
            put(column + static_cast<int>(i), row, static_cast<uint8_t>(text[i]), attr);
    }
    void clear(uint8_t attr = 0x07) {
        for (int row = 0; row < 25; ++row)
            for (int column = 0; column < 80; ++column)
                put(column, row, ' ', attr);
    }
    // Positions off the screen are accepted on purpose: the cursor test parks it on row 30.
    void setCursor(int column, int row) {
        pc->video().cursorColumn = static_cast<uint8_t>(column);
        pc->video().cursorRow = static_cast<uint8_t>(row);
    }
    // Expected colours come from the machine's palette as it stands at the call, so ask again
    // after changing the palette.
    Rgb colour(uint8_t c) { return machine::textColour(pc.machine(), c); }
    // Each call moves the renderer on to the captured frame. A caller that takes the bytes instead
    // of using draw() must feed them to the terminal itself, or later updates build on cells it
    // never received.
    std::string render() { return renderer.render(captureFrame(pc.machine().panel())); }
    void draw() { term.feed(render()); }

    testing_support::TestMachine pc;
    Renderer renderer{ColourDepth::TrueColour};
    EmulatedTerminal term;
};

TEST_F(RendererTest, DrawsGlyphsAndColoursOfTheTextPage) {
    clear();
    putText(0, 0, "Hello", 0x1E);  // yellow on blue
    put(5, 0, 0x01, 0x4F);         // smiley, white on red
    put(6, 0, 0xB0, 0x07);         // light shade
    put(7, 0, 0x00, 0x07);         // code 0 draws nothing
    put(79, 24, 0xDB, 0x0A);       // full block in the last cell
    draw();

    EXPECT_EQ(term.text(0, 0, 8), U"Hello☺░ ");
    EXPECT_EQ(term.ch(79, 24), U'█');
    EXPECT_EQ(term.fg(0, 0), colour(14));
    EXPECT_EQ(term.bg(0, 0), colour(1));
    EXPECT_EQ(term.fg(5, 0), colour(15));
    EXPECT_EQ(term.bg(5, 0), colour(4));
    EXPECT_EQ(term.fg(79, 24), colour(10));
    EXPECT_EQ(term.bg(40, 12), colour(0));  // a blank's foreground is not seen: any will do
}

TEST_F(RendererTest, AttributeBit7BlinksOrSelectsBrightBackgrounds) {
    clear();
    // 0x9F is bit 7, background 1 and foreground 15. With blinking on, bit 7 blinks and the
    // background stays 1; with it off, bit 7 joins the background, giving 9.
    put(0, 0, 'B', 0x9F);
    pc->video().blinking = true;
    draw();
    EXPECT_EQ(term.cell(0, 0).attrs.blink, 1u);
    EXPECT_EQ(term.bg(0, 0), colour(1));

    pc->video().blinking = false;
    // The cell's bytes are the same as before; the changed meaning of bit 7 alone must get it
    // redrawn.
    draw();
    EXPECT_EQ(term.cell(0, 0).attrs.blink, 0u);
    EXPECT_EQ(term.bg(0, 0), colour(9));
    EXPECT_EQ(term.fg(0, 0), colour(15));
}

TEST_F(RendererTest, CursorFollowsPositionVisibilityAndShape) {
    clear();
    setCursor(10, 5);
    pc->video().cursorStart = 13;
    pc->video().cursorEnd = 14;
    draw();
    EXPECT_EQ(term.cursor().col, 10);
    EXPECT_EQ(term.cursor().row, 5);
    EXPECT_TRUE(term.cursorVisible());
    EXPECT_EQ(term.cursorShape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);

    pc->video().cursorStart = 0;
    pc->video().cursorEnd = 15;
    setCursor(0, 24);
    draw();
    EXPECT_EQ(term.cursorShape(), VTERM_PROP_CURSORSHAPE_BLOCK);
    EXPECT_EQ(term.cursor().row, 24);
    EXPECT_EQ(term.cursor().col, 0);

    pc->video().cursorStart = 0x20;  // the BIOS's way to hide it
    draw();
    EXPECT_FALSE(term.cursorVisible());

    // A visible shape again, so that only the row can be what hides the cursor.
    pc->video().cursorStart = 13;
    setCursor(3, 30);  // parked below the screen
    draw();
    EXPECT_FALSE(term.cursorVisible());
}

TEST_F(RendererTest, SendsOnlyWhatChanged) {
    pc->video().cursorStart = 0x20;  // hidden, so that no cursor move follows the cells
    clear(0x1F);
    putText(0, 3, "unchanged text", 0x1F);
    draw();

    EXPECT_EQ(render(), "") << "nothing changed";

    put(40, 12, 'X', 0x1F);
    const std::string one = render();
    term.feed(one);
    EXPECT_EQ(term.ch(40, 12), U'X');
    // Row 12, column 40 is sent counting from 1: ESC [ 13;41 H and the X make 9 bytes, which
    // leaves no room for a colour sequence.
    EXPECT_LT(one.size(), 10u) << "one cell in the colours in use: a move and a character";
    EXPECT_EQ(one.find("38;2"), std::string::npos);

    // A run of changes in one row is one move; a short gap is bridged without moving again.
    putText(10, 7, "abcd", 0x1F);
    // Columns 14 and 15 stay blank between the two pieces, a gap of two cells.
    putText(16, 7, "ef", 0x1F);
    const std::string run = render();
    term.feed(run);
    EXPECT_EQ(term.text(10, 7, 8), U"abcd  ef");
    size_t moves = 0;
    // Counting H counts cursor moves only while the text drawn has no capital H in it.
    for (size_t p = run.find('H'); p != std::string::npos; p = run.find('H', p + 1))
        ++moves;
    EXPECT_EQ(moves, 1u) << run;
}

TEST_F(RendererTest, ColourChangeKeepsOtherAttributesRight) {
    clear();
    put(0, 0, 'a', 0x8C);  // blinking light red
    // Differs from its neighbour only in blink, so blink has to end while the foreground stays
    // light red.
    put(1, 0, 'b', 0x0C);  // the same, steady
    put(2, 0, 'c', 0x2C);  // on green
    draw();
    EXPECT_EQ(term.cell(0, 0).attrs.blink, 1u);
    EXPECT_EQ(term.cell(1, 0).attrs.blink, 0u);
    EXPECT_EQ(term.bg(2, 0), colour(2));
    EXPECT_EQ(term.fg(2, 0), colour(12));

    // The terminal's state carries over between frames; a new frame must not inherit blink.
    put(5, 5, 'd', 0x0C);
    draw();
    EXPECT_EQ(term.cell(5, 5).attrs.blink, 0u);
    EXPECT_EQ(term.fg(5, 5), colour(12));
}

TEST_F(RendererTest, PaletteChangeRedrawsTheCellsOfThatColour) {
    clear();
    putText(0, 0, "fade", 0x01);
    draw();
    // Black out the DAC register behind text colour 1, as a fade does.
    machine::VideoState& v = pc->video();
    // Text colour 1 reaches its DAC register through the attribute palette, so the index is looked
    // up. Cell bytes stay untouched: a renderer comparing only those would miss the change.
    v.dac[v.attributePalette[1]] = {0, 0, 0};
    draw();
    EXPECT_EQ(term.fg(0, 0), (Rgb{0, 0, 0}));
    // DAC levels run from 0 to 63, so 63 must come out as 255.
    v.dac[v.attributePalette[1]] = {63, 0, 0};
    draw();
    EXPECT_EQ(term.fg(3, 0), (Rgb{255, 0, 0}));
}

TEST_F(RendererTest, InvalidateDrawsEverythingAgain) {
    clear(0x17);
    putText(2, 2, "again", 0x4E);
    setCursor(7, 2);
    draw();

    EmulatedTerminal fresh;
    // Without this the renderer would find nothing changed and leave the new terminal empty.
    renderer.invalidate();
    fresh.feed(render());
    EXPECT_EQ(fresh.text(2, 2, 5), U"again");
    EXPECT_EQ(fresh.bg(2, 2), colour(4));
    EXPECT_EQ(fresh.bg(70, 20), colour(1));
    EXPECT_EQ(fresh.cursor().col, 7);
}

TEST_F(RendererTest, FallsBackToTheNearestOf256Colours) {
    Renderer palette256{ColourDepth::Xterm256};
    clear();
    putText(0, 0, "x", 0x1E);
    term.feed(palette256.render(captureFrame(pc.machine().panel())));
    VTermScreenCell cell = term.cell(0, 0);
    // The colour is a union: its index may be read only once the type is known, hence the
    // assertion that ends the test.
    ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&cell.fg));
    EXPECT_EQ(cell.fg.indexed.idx, frontend::nearestXterm256(colour(14)));
    ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&cell.bg));
    EXPECT_EQ(cell.bg.indexed.idx, frontend::nearestXterm256(colour(1)));
}

// The monochrome adapter's attributes: underline, intensity, reverse video, blank cells.
TEST(MonochromeRendering, DecodesAttributesIntoShadesAndUnderline) {
    machine::MachineConfig config = testing_support::virtualConfig();
    config.adapter = machine::Adapter::Mda;
    config.startMode = 7;
    testing_support::TestMachine pc(config);
    ASSERT_EQ(pc->video().mode, 7);
    ASSERT_EQ(pc->video().textSegment(), 0xB000);
    // Position in this list is the screen column checked below: normal, underlined, bright, bright
    // underlined, reverse, invisible, blinking.
    const uint8_t attrs[] = {0x07, 0x01, 0x0F, 0x09, 0x70, 0x00, 0x87};
    for (int i = 0; i < 7; ++i) {
        uint8_t* cell = pc->at(0xB000, static_cast<uint16_t>(i * 2));
        cell[0] = 'm';
        cell[1] = attrs[i];
    }
    pc->video().blinking = true;
    EmulatedTerminal term;
    Renderer renderer;
    term.feed(renderer.render(captureFrame(pc.machine().panel())));

    const Rgb black = machine::textColour(pc.machine(), 0);
    const Rgb normal = machine::textColour(pc.machine(), 7);
    const Rgb bright = machine::textColour(pc.machine(), 15);
    EXPECT_EQ(term.fg(0, 0), normal);
    EXPECT_EQ(term.bg(0, 0), black);
    EXPECT_EQ(term.cell(0, 0).attrs.underline, 0u);
    EXPECT_EQ(term.cell(1, 0).attrs.underline, 1u);
    EXPECT_EQ(term.fg(1, 0), normal);
    EXPECT_EQ(term.fg(2, 0), bright);
    EXPECT_EQ(term.cell(3, 0).attrs.underline, 1u);
    EXPECT_EQ(term.fg(3, 0), bright);
    EXPECT_EQ(term.fg(4, 0), black);
    EXPECT_EQ(term.bg(4, 0), normal);
    EXPECT_EQ(term.fg(5, 0), term.bg(5, 0)) << "attribute 0 shows nothing";
    EXPECT_EQ(term.cell(6, 0).attrs.blink, 1u);
}

TEST(FrameCapture, GraphicsModeShowsANotice) {
    testing_support::TestMachine pc;
    pc->video().graphics = true;
    pc->video().mode = 0x13;
    const frontend::Frame f = captureFrame(pc.machine().panel());
    std::string first;
    // "Graphics mode " is 14 characters with its trailing space; whatever follows it is not
    // compared.
    for (int i = 0; i < 14; ++i)
        first += static_cast<char>(f.cells[i].ch);
    EXPECT_EQ(first, "Graphics mode ");
    EXPECT_FALSE(f.cursor.visible);
}

}  // namespace
