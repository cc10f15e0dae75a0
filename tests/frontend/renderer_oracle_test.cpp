// The emulated terminal as the judge: whatever the renderer sends, in every way of drawing,
// the terminal must end up showing exactly the machine's screen, and a strict terminal must
// find nothing to refuse in it.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "codepage/cp437.h"
#include "frontend/frame.h"
#include "frontend/renderer.h"
#include "tests/frontend/emulated_terminal.h"
#include "tests/frontend/strict_sequences.h"
#include "tests/support/temp_directory.h"
#include "tests/support/test_machine.h"
#include "viewer/docview.h"

namespace {

using frontend::ColourDepth;
using frontend::PaletteControl;
using frontend::TerminalProfile;
using testing_support::EmulatedTerminal;

TerminalProfile withoutBackgroundErase(TerminalProfile p) {
    p.backgroundColourErase = false;
    return p;
}

struct Profile {
    const char* name;
    TerminalProfile profile;
};

const Profile profiles[] = {
    {"direct", {ColourDepth::TrueColour, PaletteControl::None, false, false, false}},
    {"256", {ColourDepth::Xterm256, PaletteControl::None, false, false, false}},
    {"palette", {ColourDepth::TrueColour, PaletteControl::Osc4, false, false, false}},
    {"palette, margins, repeats",
     {ColourDepth::TrueColour, PaletteControl::Osc4, true, true, true}},
    {"direct, margins", {ColourDepth::TrueColour, PaletteControl::None, true, false, false}},
    {"direct, repeats", {ColourDepth::TrueColour, PaletteControl::None, false, true, true}},
    // Terminals that erase and scroll in their own default background.
    {"direct, no background erase", withoutBackgroundErase({ColourDepth::TrueColour})},
    {"palette, repeats, no background erase",
     withoutBackgroundErase({ColourDepth::TrueColour, PaletteControl::Osc4, false, true, false})},
    {"direct, margins, repeats, no background erase",
     withoutBackgroundErase({ColourDepth::TrueColour, PaletteControl::None, true, true, true})},
};

class Screen {
  public:
    explicit Screen(testing_support::TestMachine& pc) : pc_(pc) {}
    uint8_t* cell(int column, int row) {
        return pc_->at(0xB800, static_cast<uint16_t>((row * 80 + column) * 2));
    }
    void put(int column, int row, uint8_t ch, uint8_t attr) {
        cell(column, row)[0] = ch;
        cell(column, row)[1] = attr;
    }
    void fill(uint8_t ch, uint8_t attr) {
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 80; ++c)
                put(c, r, ch, attr);
    }
    // Rows top..bottom, columns left..right move up (shift > 0) or down; the rows laid bare
    // get `attr` blanks.
    void scroll(int top, int bottom, int left, int right, int shift, uint8_t attr) {
        const int n = right - left + 1;
        if (shift > 0) {
            for (int r = top; r <= bottom - shift; ++r)
                std::memmove(cell(left, r), cell(left, r + shift), static_cast<size_t>(2 * n));
            for (int r = bottom - shift + 1; r <= bottom; ++r)
                for (int c = left; c <= right; ++c)
                    put(c, r, ' ', attr);
        } else {
            for (int r = bottom; r >= top - shift; --r)
                std::memmove(cell(left, r), cell(left, r + shift), static_cast<size_t>(2 * n));
            for (int r = top; r < top - shift; ++r)
                for (int c = left; c <= right; ++c)
                    put(c, r, ' ', attr);
        }
    }

  private:
    testing_support::TestMachine& pc_;
};

// The first code point of a glyph's UTF-8.
char32_t firstCodePoint(std::string_view glyph) {
    const auto* u = reinterpret_cast<const unsigned char*>(glyph.data());
    if (u[0] < 0x80)
        return u[0];
    if (u[0] < 0xE0)
        return static_cast<char32_t>((u[0] & 0x1F) << 6 | (u[1] & 0x3F));
    return static_cast<char32_t>((u[0] & 0x0F) << 12 | (u[1] & 0x3F) << 6 | (u[2] & 0x3F));
}

// Every cell as the terminal shows it against the frame. A blank only has to show its
// background, whatever blank it is; a full block that does not blink is a full block in its
// foreground, whatever its background; the others their glyph, both colours and their
// attributes. With 256 colours, a colour is the entry nearest to it. The cursor shows or hides
// as the frame's does.
void expectShows(const EmulatedTerminal& term, const frontend::Frame& f, bool nearest256,
                 const std::string& when) {
    // With 256 colours the terminal's own idea of an entry's colour does not matter: the
    // entry does.
    const auto same = [nearest256](const VTermColor& shown, machine::Rgb shownRgb,
                                   machine::Rgb want) {
        if (!nearest256)
            return shownRgb == want;
        return VTERM_COLOR_IS_INDEXED(&shown) &&
               shown.indexed.idx == frontend::nearestXterm256(want);
    };
    EXPECT_EQ(term.cursorVisible(), f.cursor.visible) << when;
    int faults = 0;
    for (int r = 0; r < f.rows && faults < 5; ++r) {
        for (int c = 0; c < f.columns && faults < 5; ++c) {
            const frontend::CellLook& want = f.at(c, r);
            const VTermScreenCell cell = term.cell(c, r);
            const auto attrs = cell.attrs;
            const char32_t shown = term.ch(c, r);
            const bool blank =
                !want.underline && (want.ch == 0 || want.ch == ' ' || want.ch == 0xFF);
            const bool block = !want.underline && want.ch == 0xDB && !want.blink;
            bool ok;
            if (blank) {
                ok = shown == U' ' && attrs.underline == 0 && same(cell.bg, term.bg(c, r), want.bg);
            } else if (block) {
                ok = shown == U'\u2588' && attrs.underline == 0 && attrs.blink == 0 &&
                     same(cell.fg, term.fg(c, r), want.fg);
            } else {
                ok = shown == firstCodePoint(codepage::cp437ToUtf8(want.ch)) &&
                     same(cell.fg, term.fg(c, r), want.fg) &&
                     same(cell.bg, term.bg(c, r), want.bg) &&
                     (attrs.underline != 0) == want.underline && (attrs.blink != 0) == want.blink;
            }
            if (!ok) {
                ++faults;
                ADD_FAILURE() << when << ": cell " << c << "," << r << " char " << int(want.ch)
                              << " shows " << uint32_t(shown);
            }
        }
    }
}

// Renders the machine's screen, feeds the terminal, and judges both the bytes and the result.
void drawAndCheck(frontend::Renderer& renderer, EmulatedTerminal& term,
                  testing_support::TestMachine& pc, const std::string& when) {
    const frontend::Frame f = frontend::captureFrame(pc.machine().panel());
    const std::string bytes = renderer.render(f);
    const std::string fault = testing_support::strictFault(bytes);
    EXPECT_EQ(fault, "") << when;
    term.feed(bytes);
    expectShows(
        term, f,
        renderer.profile().depth == ColourDepth::Xterm256 && !renderer.profile().usesPalette(),
        when);
}

TEST(RendererOracle, ScenesInEveryWayOfDrawing) {
    for (const Profile& p : profiles) {
        SCOPED_TRACE(p.name);
        testing_support::TestMachine pc;
        pc->video().cursorStart = 0x20;
        Screen s(pc);
        frontend::Renderer renderer(p.profile);
        EmulatedTerminal term(25, 80, p.profile.backgroundColourErase);

        s.fill(' ', 0x17);
        for (int r = 1; r < 24; ++r) {
            s.put(0, r, 0xB3, 0x1F);
            s.put(79, r, 0xB0, 0x1F);
            const std::string line = "Line " + std::to_string(r) + " of a framed document";
            for (size_t i = 0; i < line.size(); ++i)
                s.put(1 + static_cast<int>(i), r, static_cast<uint8_t>(line[i]), 0x17);
        }
        drawAndCheck(renderer, term, pc, "first frame");
        s.scroll(1, 23, 1, 78, 1, 0x17);
        drawAndCheck(renderer, term, pc, "a line up inside the frame");
        // Where the region has margins, a cell on the right one ends its segment: the next
        // character would wrap to the left margin.
        s.put(78, 10, 'x', 0x1F);
        s.put(79, 10, 0xB1, 0x1F);
        drawAndCheck(renderer, term, pc, "the last cell inside the frame and its side");
        s.scroll(1, 23, 0, 79, -3, 0x17);
        drawAndCheck(renderer, term, pc, "three lines down, full width");
        s.put(79, 5, 0x08, 0x1F);
        s.scroll(2, 20, 0, 79, 1, 0x4E);
        drawAndCheck(renderer, term, pc, "a scroll with a moved thumb");

        // Blanks whose unseen foreground changes; a full block and a blank of one colour.
        for (int c = 0; c < 80; ++c)
            s.cell(c, 24)[1] = static_cast<uint8_t>(0x10 | (c & 15));
        s.put(3, 24, 0xDB, 0x01);
        drawAndCheck(renderer, term, pc, "blanks recoloured");
        // Blinking full blocks show their background half the time: a run of them is not a
        // run of blanks, and their background counts.
        for (int c = 20; c < 28; ++c)
            s.put(c, 24, 0xDB, 0x9E);
        drawAndCheck(renderer, term, pc, "blinking full blocks");
        for (int c = 20; c < 28; ++c)
            s.put(c, 24, 0xDB, 0xCE);
        drawAndCheck(renderer, term, pc, "blinking full blocks on another background");

        // A fade: the DAC dims, nothing else.
        machine::VideoState& v = pc->video();
        for (int level = 63; level >= 0; level -= 9) {
            for (int i = 0; i < 64; ++i)
                v.dac[i] = {uint8_t(v.dac[i][0] * level / 63), uint8_t(v.dac[i][1] * level / 63),
                            uint8_t(v.dac[i][2] * level / 63)};
            drawAndCheck(renderer, term, pc, "fade step " + std::to_string(level));
        }
        renderer.invalidate();
        EmulatedTerminal fresh(25, 80, p.profile.backgroundColourErase);
        drawAndCheck(renderer, fresh, pc, "after an invalidate");
    }
}

TEST(RendererOracle, RandomScreensScrollsAndPalettes) {
    for (const Profile& p : profiles) {
        SCOPED_TRACE(p.name);
        testing_support::TestMachine pc;
        Screen s(pc);
        frontend::Renderer renderer(p.profile);
        EmulatedTerminal term(25, 80, p.profile.backgroundColourErase);
        std::mt19937 random(20261224);
        const auto pick = [&random](int n) { return static_cast<int>(random() % n); };
        s.fill(' ', 0x07);
        pc->video().blinking = false;
        for (int step = 0; step < 150; ++step) {
            switch (pick(6)) {
                case 0:  // scattered cells
                    for (int i = 0; i < 1 + pick(30); ++i)
                        s.put(pick(80), pick(25), static_cast<uint8_t>(pick(256)),
                              static_cast<uint8_t>(pick(256)));
                    break;
                case 1: {  // a run of text, or of one glyph, in one colour
                    const uint8_t attr = static_cast<uint8_t>(pick(256));
                    const int row = pick(25), from = pick(80);
                    const bool oneGlyph = pick(2) == 0;
                    const auto glyph = static_cast<uint8_t>(pick(2) == 0 ? 0xC4 : '.');
                    for (int c = from; c < std::min(80, from + pick(60)); ++c)
                        s.put(c, row, oneGlyph ? glyph : static_cast<uint8_t>('a' + pick(26)),
                              attr);
                    break;
                }
                case 2: {  // a block of rows moves
                    const int top = pick(20), bottom = top + 2 + pick(24 - top - 1);
                    const bool framed = pick(2) == 0;
                    const int shift = (1 + pick(3)) * (pick(2) == 0 ? 1 : -1);
                    if (bottom - top + 1 > std::abs(shift))
                        s.scroll(top, std::min(bottom, 24), framed ? 1 : 0, framed ? 78 : 79, shift,
                                 static_cast<uint8_t>(pick(128)));
                    break;
                }
                case 3: {  // the DAC changes
                    machine::VideoState& v = pc->video();
                    const int i = pick(64);
                    v.dac[i] = {uint8_t(pick(64)), uint8_t(pick(64)), uint8_t(pick(64))};
                    break;
                }
                case 4:  // blinking on or off
                    pc->video().blinking = !pc->video().blinking;
                    break;
                default: {  // the cursor
                    pc->video().cursorColumn = static_cast<uint8_t>(pick(80));
                    pc->video().cursorRow = static_cast<uint8_t>(pick(25));
                    pc->video().cursorStart = pick(3) == 0 ? 0x20 : 13;
                    break;
                }
            }
            drawAndCheck(renderer, term, pc, "step " + std::to_string(step));
            if (HasFailure())
                return;
        }
    }
}

}  // namespace

namespace {

// docview's own start, frame by frame as a terminal host would see them at 60 a second, in
// every way of drawing: the fades, the closing screen's art and its runs of frame characters.
TEST(RendererOracle, DocviewsStartFrameByFrame) {
    for (const Profile& p : profiles) {
        SCOPED_TRACE(p.name);
        testing_support::TestMachine pc;
        frontend::Renderer renderer(p.profile);
        EmulatedTerminal term(25, 80, p.profile.backgroundColourErase);
        uint64_t nextFrameUs = 0;
        int frames = 0;
        pc->addSyncHook([&] {
            const uint64_t now = pc->clock().elapsedUs();
            if (now < nextFrameUs || HasFailure())
                return;
            nextFrameUs = now + 16'667;
            ++frames;
            drawAndCheck(renderer, term, pc, "frame at " + std::to_string(now / 1000) + " ms");
        });
        pc.script().keyAt(5200, ' ', 0x39);
        EXPECT_EQ(pc.run([] { viewer::runDocview(); }), 0);
        EXPECT_GT(frames, 150) << "frames drawn and judged";
    }
}

}  // namespace

namespace {

std::string shippedDocument() {
    std::string path = __FILE__;
    path.resize(path.rfind("tests/frontend/"));
    std::ifstream in(path + "doc/CREWMRPH.DOC", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The bytes of a fixed run of docview's scrolls over the shipped document, frame by frame at
// 60 a second, every frame judged: Down, PgDn, Up, Ctrl+PgUp and the wheel (three lines a
// step). A scroll chosen badly costs bytes and nothing else, so the budget is where the
// finder's choices show: each is the measured total and 3% more.
TEST(RendererOracle, DocviewsScrollsWithinTheirByteBudget) {
    struct Budget {
        const char* name;
        TerminalProfile profile;
        size_t bytes;
    };
    const Budget budgets[] = {
        {"xterm", {ColourDepth::TrueColour, PaletteControl::Osc4, true, true, true}, 12371},
        {"tmux", {ColourDepth::TrueColour, PaletteControl::Osc4, false, true, false}, 24216},
        {"plain", {ColourDepth::TrueColour, PaletteControl::None, false, false, false}, 27169},
    };
    testing_support::TempDirectory dir;
    dir.write("CREWMRPH.DOC", shippedDocument());
    for (const Budget& b : budgets) {
        SCOPED_TRACE(b.name);
        machine::MachineConfig config = testing_support::virtualConfig();
        config.currentDirectory = dir.path();
        testing_support::TestMachine pc(config);
        frontend::Renderer renderer(b.profile);
        EmulatedTerminal term(25, 80, b.profile.backgroundColourErase);
        // The view takes its first key after two fades of 64 steps of 25 ms.
        const uint64_t viewMs = 2 * 64 * 25 + 500;
        uint64_t ms = viewMs;
        const auto keys = [&](int n, uint8_t scanCode, int perStep, uint64_t apartMs) {
            for (int i = 0; i < n; ++i, ms += apartMs)
                for (int k = 0; k < perStep; ++k)
                    pc.script().keyAt(ms, 0, scanCode);
        };
        keys(30, 0x50, 1, 80);  // Down
        keys(6, 0x51, 1, 150);  // PgDn
        keys(30, 0x48, 1, 80);  // Up
        keys(1, 0x84, 1, 300);  // Ctrl+PgUp
        keys(10, 0x50, 3, 60);  // the wheel down
        keys(10, 0x48, 3, 60);  // and up
        const uint64_t endMs = ms + 300;
        pc.script().keyAt(endMs, 27, 0x01).keyAt(endMs + 2 * 64 * 25 + 500, ' ', 0x39);

        uint64_t nextFrameUs = 0;
        size_t bytes = 0;
        pc->addSyncHook([&] {
            const uint64_t now = pc->clock().elapsedUs();
            if (now < nextFrameUs)
                return;
            nextFrameUs = now + 16'667;
            const frontend::Frame f = frontend::captureFrame(pc.machine().panel());
            const std::string out = renderer.render(f);
            term.feed(out);
            if (now < viewMs * 1000 || now >= endMs * 1000)
                return;
            bytes += out.size();
            if (!HasFailure())
                expectShows(term, f, false, "at " + std::to_string(now / 1000) + " ms");
        });
        EXPECT_EQ(pc.run([] { viewer::runDocview(); }), 0);
        EXPECT_LE(bytes, b.bytes);
        EXPECT_GT(bytes, b.bytes * 9 / 10) << "a budget this far above the bytes pins nothing";
    }
}

}  // namespace
