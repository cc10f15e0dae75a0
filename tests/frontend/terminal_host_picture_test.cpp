#include <gtest/gtest.h>
#include <sixel.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "frontend/terminal_host.h"
#include "machine/core/machine.h"
#include "machine/video/graphics_page.h"
#include "tests/frontend/emulated_terminal.h"
#include "tests/frontend/pty.h"
#include "tests/support/test_machine.h"

namespace {

using frontend::GraphicsProtocol;
using frontend::TerminalHost;
using frontend::TerminalHostOptions;
using machine::Rgb;
using testing_support::EmulatedTerminal;
using testing_support::Pty;
using namespace std::chrono_literals;

constexpr Rgb black{0, 0, 0};

// The DAC registers the tests paint with, in 6 bits a component: red, green, blue, white.
constexpr uint8_t redIndex = 1, greenIndex = 2, blueIndex = 3, whiteIndex = 4;

// A host in a pty, with a machine on it whose program puts the display into a graphics mode.
class PictureHostTest : public ::testing::Test {
  protected:
    void start(std::optional<GraphicsProtocol> graphics = std::nullopt,
               frontend::TerminalProfile profile = {}) {
        pc.reset();
        host.reset();
        (void)drawn();
        TerminalHostOptions options;
        options.inputFd = options.outputFd = pty.terminalFd();
        options.handleSignals = false;
        options.profile = profile;
        options.graphics = graphics;
        host = std::make_unique<TerminalHost>(options);
        pc = std::make_unique<machine::Machine>(testing_support::virtualConfig(), *host);
    }
    void SetUp() override { start(); }

    void setMode(uint8_t mode) { testing_support::callInterrupt(*pc, 0x10, mode); }
    void setDac(uint8_t index, uint8_t r, uint8_t g, uint8_t b) {
        testing_support::callInterrupt(*pc, 0x10, 0x1010, index, static_cast<uint16_t>(g << 8 | b),
                                       static_cast<uint16_t>(r << 8));
    }
    // Mode 13h with red, green, blue and white quarters.
    void showQuarters() {
        setMode(0x13);
        setDac(redIndex, 63, 0, 0);
        setDac(greenIndex, 0, 63, 0);
        setDac(blueIndex, 0, 0, 63);
        setDac(whiteIndex, 63, 63, 63);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                *pc->at(0xA000, static_cast<uint16_t>(y * 320 + x)) =
                    y < 100 ? (x < 160 ? redIndex : greenIndex)
                            : (x < 160 ? blueIndex : whiteIndex);
    }
    void fill(int x0, int y0, int x1, int y1, uint8_t index) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                *pc->at(0xA000, static_cast<uint16_t>(y * 320 + x)) = index;
    }
    // The colour the display shows at a point of its screen, from 0 to 1 across and down.
    Rgb shownAt(double x, double y) {
        machine::GraphicsPicture p;
        EXPECT_TRUE(machine::readGraphicsPicture(*pc, p));
        return p.pixels[static_cast<size_t>(static_cast<int>(y * p.height) * p.width +
                                            static_cast<int>(x * p.width))];
    }
    // The colour a cell shows: a full block's foreground, else its background.
    static Rgb cellColour(const EmulatedTerminal& t, int column, int row) {
        return t.ch(column, row) == U'█' ? t.fg(column, row) : t.bg(column, row);
    }
    void putText(int column, int row, const std::string& text, uint8_t attr = 0x1E) {
        for (size_t i = 0; i < text.size(); ++i) {
            uint8_t* cell = pc->at(0xB800, static_cast<uint16_t>((row * 80 + column + i) * 2));
            cell[0] = static_cast<uint8_t>(text[i]);
            cell[1] = attr;
        }
    }
    // What the host draws of the machine now, all of it, however large: waits of the program
    // give the host time to send it, until the terminal has heard nothing for a while.
    std::string drawn() {
        std::string all;
        for (int quiet = 0; quiet < 3;) {
            if (host)
                host->delay(pc->panel(), TerminalHost::frameUs + 1000);
            else
                std::this_thread::sleep_for(20ms);
            const std::string more = reader.take();
            all += more;
            quiet = more.empty() ? quiet + 1 : 0;
        }
        return all;
    }
    void resizeTerminal(int columns, int rows, int pixelWidth = 0, int pixelHeight = 0) {
        pty.resize(columns, rows, pixelWidth, pixelHeight);
        kill(getpid(), SIGWINCH);
    }

    Pty pty{80, 25};
    testing_support::PtyReader reader{pty};
    std::unique_ptr<TerminalHost> host;
    std::unique_ptr<machine::Machine> pc;
};

// In 80x25 cells of unknown size the picture takes columns 6 to 72 of all 25 rows.
constexpr int firstColumn = 6, pictureColumns = 67;

TEST_F(PictureHostTest, AGraphicsModeShowsAsAPictureInBlockSymbols) {
    showQuarters();
    const std::string out = drawn();
    EXPECT_EQ(out.find("cannot be shown"), std::string::npos) << "no notice";
    EmulatedTerminal term;
    term.feed(out);
    for (const auto& [x, y] : {std::pair{0.25, 0.25}, {0.75, 0.25}, {0.25, 0.75}, {0.75, 0.75}}) {
        const int column = firstColumn + static_cast<int>(x * pictureColumns);
        const int row = static_cast<int>(y * 25);
        EXPECT_EQ(cellColour(term, column, row), shownAt(x, y)) << column << "," << row;
    }
    EXPECT_EQ(shownAt(0.25, 0.25), (Rgb{255, 0, 0})) << "the machine's picture, as painted";
    EXPECT_EQ(term.bg(2, 12), black) << "beside the picture";
    EXPECT_EQ(term.bg(77, 12), black);
    EXPECT_FALSE(term.cursorVisible());
}

TEST_F(PictureHostTest, ADisplayOfAnyPixelShapeFillsTheSame43Screen) {
    // Mode 13h all white, then text, then CGA's 640x200 all white: the same cells.
    EmulatedTerminal term;
    const auto whiteCells = [&](auto paint) {
        paint();
        term.feed(drawn());
        std::string cells;
        for (int column = 0; column < 80; ++column)
            cells += cellColour(term, column, 12) == black ? '.' : '#';
        return cells;
    };
    const std::string wide = whiteCells([&] {
        setMode(0x13);
        setDac(whiteIndex, 63, 63, 63);
        fill(0, 0, 320, 200, whiteIndex);
    });
    setMode(0x03);
    term.feed(drawn());
    ASSERT_EQ(cellColour(term, 40, 12), black);
    const std::string fine = whiteCells([&] {
        setMode(0x06);
        for (uint16_t i = 0; i < 0x4000; ++i)
            *pc->at(0xB800, i) = 0xFF;
    });
    EXPECT_EQ(wide, std::string(6, '.') + std::string(67, '#') + std::string(7, '.'));
    EXPECT_EQ(fine, wide);
}

TEST_F(PictureHostTest, NothingIsSentWhileNothingChanges) {
    showQuarters();
    ASSERT_FALSE(drawn().empty());
    for (int i = 0; i < 3; ++i)
        host->delay(pc->panel(), TerminalHost::frameUs + 1000);
    host->waitForKey(pc->panel());  // a program waiting for a key: its wait ends empty
    host->idle(pc->panel());
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(reader.take(), "");
}

TEST_F(PictureHostTest, VideoMemoryAndThePaletteRepaintTheCellsTheyChange) {
    showQuarters();
    EmulatedTerminal term;
    term.feed(drawn());

    fill(160, 100, 320, 200, redIndex);  // the white quarter turns red
    const std::string memory = drawn();
    term.feed(memory);
    EXPECT_EQ(cellColour(term, 60, 20), (Rgb{255, 0, 0}));
    EXPECT_EQ(memory.find("\x1b[2J"), std::string::npos) << "only what changed";
    // Every cursor position it goes to lies in the quarter that changed.
    for (size_t at = memory.find("\x1b["); at != std::string::npos;
         at = memory.find("\x1b[", at + 1)) {
        const size_t end = memory.find_first_not_of("0123456789;", at + 2);
        int row = 0, column = 0;
        if (end != std::string::npos && memory[end] == 'H' &&
            std::sscanf(memory.c_str() + at, "\x1b[%d;%dH", &row, &column) == 2) {
            EXPECT_GE(row, 13) << "a move outside the quarter that changed";
            EXPECT_GE(column, 40);
        }
    }

    setDac(redIndex, 0, 0, 32);  // both red parts turn dark blue through the DAC
    term.feed(drawn());
    EXPECT_EQ(cellColour(term, 20, 5), shownAt(0.25, 0.25));
    EXPECT_EQ(cellColour(term, 60, 20), shownAt(0.75, 0.75));
    EXPECT_EQ(shownAt(0.75, 0.75).r, 0);
    EXPECT_EQ(cellColour(term, 60, 5), shownAt(0.75, 0.25)) << "green stays";
}

TEST_F(PictureHostTest, ANewTerminalSizeDrawsThePictureAgainToFit) {
    showQuarters();
    (void)drawn();
    resizeTerminal(100, 30);
    const std::string out = drawn();
    EXPECT_NE(out.find("\x1b[2J"), std::string::npos);
    EmulatedTerminal term(30, 100);
    term.feed(out);
    // 4/3 of 60 half-cells: 80 columns from column 10.
    EXPECT_EQ(cellColour(term, 12, 3), shownAt(0.0, 0.0));
    EXPECT_EQ(cellColour(term, 87, 27), shownAt(0.99, 0.99));
    EXPECT_EQ(term.bg(8, 15), black);
    EXPECT_EQ(term.bg(91, 15), black);
}

TEST_F(PictureHostTest, BackInTextTheScreenIsDrawnWhole) {
    putText(3, 2, "before");
    EmulatedTerminal term;
    term.feed(drawn());
    ASSERT_EQ(term.text(3, 2, 6), U"before");

    showQuarters();
    term.feed(drawn());
    ASSERT_NE(term.text(3, 2, 6), U"before");

    // The same text again: the text renderer must not take it for still shown.
    setMode(0x03);
    putText(3, 2, "before");
    const std::string back = drawn();
    EXPECT_NE(back.find("\x1b[2J"), std::string::npos) << "the picture cleared away";
    term.feed(back);
    EXPECT_EQ(term.text(3, 2, 6), U"before");
    EXPECT_EQ(term.fg(3, 2), machine::textColour(*pc, 14));
    EXPECT_EQ(term.bg(3, 2), machine::textColour(*pc, 1));
    for (const auto& [column, row] : {std::pair{20, 5}, {60, 5}, {20, 20}, {60, 20}, {79, 24}}) {
        EXPECT_EQ(term.ch(column, row), U' ') << column << "," << row;
        EXPECT_EQ(term.bg(column, row), black) << column << "," << row;
    }
    EXPECT_TRUE(term.cursorVisible());
}

TEST_F(PictureHostTest, KittysImageIsDeletedWhenTextComesBack) {
    pty.resize(80, 25, 800, 500);
    start(GraphicsProtocol::Kitty);
    showQuarters();
    const std::string picture = drawn();
    EXPECT_NE(picture.find("\x1b_Ga=T,i=1,f=32,s=335,v=200,c=67,r=25,C=1"), std::string::npos);
    EXPECT_EQ(host->graphics(), GraphicsProtocol::Kitty) << "the user's choice over the profile";

    setMode(0x03);
    putText(0, 0, "text");
    const std::string back = drawn();
    const size_t deleted = back.find("\x1b_Ga=d,d=A,q=2\x1b\\"), text = back.find("text");
    ASSERT_NE(deleted, std::string::npos);
    ASSERT_NE(text, std::string::npos);
    EXPECT_LT(deleted, text);
}

// The raster attributes of the last sixel image in output: its width and height.
std::pair<int, int> sixelSize(const std::string& out) {
    const size_t at = out.rfind("q\"1;1;");
    if (at == std::string::npos)
        return {0, 0};
    int width = 0, height = 0;
    std::sscanf(out.c_str() + at, "q\"1;1;%d;%d", &width, &height);
    return {width, height};
}

TEST_F(PictureHostTest, SixelsAreDrawnForTheCellSizeTheTerminalGives) {
    pty.resize(80, 25, 800, 500);  // cells of 10x20
    start(GraphicsProtocol::Sixel);
    showQuarters();
    std::string out = drawn();
    EXPECT_NE(out.find("\x1b[1;9H\x1bP"), std::string::npos) << "columns 8 to 71";
    EXPECT_EQ(sixelSize(out), (std::pair{640, 480}));

    // The font grows: cells of 12x24.
    resizeTerminal(80, 25, 960, 600);
    out = drawn();
    EXPECT_EQ(sixelSize(out), (std::pair{768, 576}));
}

TEST_F(PictureHostTest, WhereTheTerminalGivesNoPixelsTheCellSizeItToldStandsIn) {
    frontend::TerminalProfile profile;
    profile.cellWidth = 9;
    profile.cellHeight = 18;
    start(GraphicsProtocol::Sixel, profile);
    showQuarters();
    // 24 rows of 18 pixels: a screen of 576x432, 64 columns of 9.
    EXPECT_EQ(sixelSize(drawn()), (std::pair{576, 432}));
}

TEST_F(PictureHostTest, TheProgramsEndLeavesThePictureWithThePromptUnderIt) {
    showQuarters();
    (void)drawn();
    host->programEnded(pc->panel(), 0);
    const std::string out = drawn();
    EXPECT_EQ(out.find("\x1b[2J"), std::string::npos) << "the picture stays";
    EXPECT_TRUE(out.ends_with(frontend::terminalDefaults));
    EmulatedTerminal term;
    term.feed(out);
    EXPECT_EQ(term.cursor().row, 24);
    EXPECT_EQ(term.cursor().col, 0);
}

// Sixel images of a changing picture, while nobody reads the terminal: the program keeps its
// time, frames the terminal cannot take are not made, and the last image is the newest picture.
TEST_F(PictureHostTest, LargeFramesNeverHoldTheProgramUpAndTheNewestIsDrawn) {
    pty.resize(80, 25, 800, 500);
    start(GraphicsProtocol::Sixel);
    setMode(0x13);
    for (uint8_t i = 1; i <= 4; ++i)
        setDac(i, i == 1 ? 63 : 0, i == 2 ? 63 : 0, i >= 3 ? 63 : 0);
    reader.pause(true);
    const auto begin = std::chrono::steady_clock::now();
    for (int step = 0; step < 40; ++step) {
        // Stripes that move, so that every frame differs all over.
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                *pc->at(0xA000, static_cast<uint16_t>(y * 320 + x)) =
                    static_cast<uint8_t>(1 + ((x + y + step * 7) / 16) % 4);
        host->delay(pc->panel(), 25'000);
    }
    const auto took = std::chrono::steady_clock::now() - begin;
    // A second of waits, and the pictures drawn meanwhile; a host that waited for the
    // terminal would never get through.
    EXPECT_LT(took, 4000ms) << "the waits took " << (took / 1ms) << " ms";
    reader.pause(false);
    const std::string received = drawn();
    const size_t start = received.rfind("\x1bP"), end = received.find("\x1b\\", start);
    ASSERT_NE(start, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    std::string sixels = received.substr(start, end + 2 - start);
    unsigned char *pixels = nullptr, *palette = nullptr;
    int width = 0, height = 0, colours = 0;
    ASSERT_TRUE(SIXEL_SUCCEEDED(sixel_decode_raw(reinterpret_cast<unsigned char*>(sixels.data()),
                                                 static_cast<int>(sixels.size()), &pixels, &width,
                                                 &height, &palette, &colours, nullptr)));
    // Sample the middles of the last step's stripes: each shows the DAC colour of its index.
    int checked = 0;
    for (int y = 10; y < 200; y += 37) {
        for (int x = 5; x < 320; x += 23) {
            const int inside = (x + y + 39 * 7) % 16;
            if (inside < 4 || inside > 11)
                continue;
            const Rgb wanted = shownAt((x + 0.5) / 320, (y + 0.5) / 200);
            const unsigned char* c = palette + 3 * pixels[(y * 480 / 200) * width + x * 2];
            EXPECT_LT(
                std::abs(c[0] - wanted.r) + std::abs(c[1] - wanted.g) + std::abs(c[2] - wanted.b),
                60)
                << x << "," << y;
            ++checked;
        }
    }
    EXPECT_GT(checked, 20);
    std::free(pixels);
    std::free(palette);
}

}  // namespace
