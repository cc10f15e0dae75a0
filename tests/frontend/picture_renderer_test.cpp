#include "frontend/picture_renderer.h"

#include <gtest/gtest.h>
#include <sixel.h>
#include <zlib.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/frontend/emulated_terminal.h"

namespace {

using frontend::GraphicsProtocol;
using frontend::PictureArea;
using frontend::PicturePlacement;
using frontend::PictureRenderer;
using machine::GraphicsPicture;
using machine::Rgb;
using testing_support::EmulatedTerminal;

constexpr Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, white{255, 255, 255},
    black{0, 0, 0};

GraphicsPicture pictureOf(int width, int height, const std::function<Rgb(int, int)>& colour) {
    GraphicsPicture p;
    p.width = width;
    p.height = height;
    p.pixels.resize(static_cast<size_t>(width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.pixels[static_cast<size_t>(y * width + x)] = colour(x, y);
    return p;
}

// Red, green, blue and white quarters, in reading order.
Rgb quadrant(double x, double y) {
    return y < 0.5 ? (x < 0.5 ? red : green) : (x < 0.5 ? blue : white);
}
GraphicsPicture quadrants(int width = 320, int height = 200) {
    return pictureOf(width, height,
                     [=](int x, int y) { return quadrant((x + 0.5) / width, (y + 0.5) / height); });
}

// A picture with more in it than flat quarters: a ramp of red across, of blue down, and a
// yellow bar, which a mirrored or shifted image would not match.
GraphicsPicture ramps(int width, int height) {
    return pictureOf(width, height, [=](int x, int y) {
        if (y > height / 3 && y < height / 2 && x < width / 4)
            return Rgb{255, 255, 0};
        return Rgb{static_cast<uint8_t>(255 * x / (width - 1)), 40,
                   static_cast<uint8_t>(255 * y / (height - 1))};
    });
}

// Scaling blends the colours of a cell that two of the picture's colours share.
bool near(Rgb a, Rgb b, int tolerance = 40) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

frontend::TerminalProfile truecolour() {
    return frontend::TerminalProfile{};
}

std::string render(PictureRenderer& r, const GraphicsPicture& p, const PictureArea& area) {
    const std::optional<std::string> out = r.render(p, area);
    EXPECT_TRUE(out.has_value());
    return out.value_or("");
}

// An image as decoded from the terminal output, RGB row after row.
struct Decoded {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
    Rgb at(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};

// The mean colour of a rectangle of an image.
template <class At>
std::array<double, 3> meanOf(At at, int x0, int y0, int x1, int y1) {
    std::array<double, 3> sum{};
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const Rgb c = at(x, y);
            sum[0] += c.r;
            sum[1] += c.g;
            sum[2] += c.b;
        }
    const double n = static_cast<double>((x1 - x0) * (y1 - y0));
    return {sum[0] / n, sum[1] / n, sum[2] / n};
}

// Compares an image with the picture it shows in the rectangle (left, top, width, height) of
// it, region by region: the mean colour of each of 8 by 6 regions must be near the picture's
// mean there. Returns the largest difference of a channel.
double largestRegionError(const Decoded& image, int left, int top, int width, int height,
                          const GraphicsPicture& p) {
    constexpr int across = 8, down = 6;
    double worst = 0;
    for (int ry = 0; ry < down; ++ry) {
        for (int rx = 0; rx < across; ++rx) {
            // A margin inside each region leaves out the edges that scaling blurs.
            const auto region = [&](int size, int index, int parts, int& from, int& to) {
                from = size * index / parts + size / parts / 5;
                to = size * (index + 1) / parts - size / parts / 5;
            };
            int ix0, ix1, iy0, iy1, px0, px1, py0, py1;
            region(width, rx, across, ix0, ix1);
            region(height, ry, down, iy0, iy1);
            region(p.width, rx, across, px0, px1);
            region(p.height, ry, down, py0, py1);
            const auto shown = meanOf([&](int x, int y) { return image.at(left + x, top + y); },
                                      ix0, iy0, ix1, iy1);
            const auto wanted =
                meanOf([&](int x, int y) { return p.pixels[static_cast<size_t>(y * p.width + x)]; },
                       px0, py0, px1, py1);
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(shown[c] - wanted[c]));
        }
    }
    return worst;
}

// The sixel image in terminal output, decoded by libsixel.
Decoded decodeSixel(const std::string& out) {
    const size_t start = out.find("\x1bP"), end = out.find("\x1b\\", start);
    EXPECT_NE(start, std::string::npos);
    EXPECT_NE(end, std::string::npos);
    if (start == std::string::npos || end == std::string::npos)
        return {};
    std::string sixels = out.substr(start, end + 2 - start);
    unsigned char *pixels = nullptr, *palette = nullptr;
    int width = 0, height = 0, colours = 0;
    const SIXELSTATUS status = sixel_decode_raw(reinterpret_cast<unsigned char*>(sixels.data()),
                                                static_cast<int>(sixels.size()), &pixels, &width,
                                                &height, &palette, &colours, nullptr);
    EXPECT_TRUE(SIXEL_SUCCEEDED(status));
    Decoded d;
    if (!SIXEL_SUCCEEDED(status))
        return d;
    d.width = width;
    d.height = height;
    d.pixels.resize(static_cast<size_t>(width * height));
    for (size_t i = 0; i < d.pixels.size(); ++i) {
        const unsigned char* c = palette + 3 * pixels[i];
        d.pixels[i] = Rgb{c[0], c[1], c[2]};
    }
    std::free(pixels);
    std::free(palette);
    return d;
}

std::string base64Decode(std::string_view in) {
    static const std::string_view digits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    uint32_t bits = 0;
    int count = 0;
    for (const char c : in) {
        const size_t v = digits.find(c);
        if (v == std::string_view::npos)
            continue;  // padding
        bits = bits << 6 | static_cast<uint32_t>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return out;
}

// zlib's stream, inflated; empty when it is not one.
std::string inflate(const std::string& packed) {
    std::string out(1 << 20, '\0');
    for (;;) {
        uLongf size = static_cast<uLongf>(out.size());
        const int result = uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                                      reinterpret_cast<const Bytef*>(packed.data()),
                                      static_cast<uLong>(packed.size()));
        if (result == Z_BUF_ERROR && out.size() < (1u << 28)) {
            out.resize(out.size() * 2);
            continue;
        }
        if (result != Z_OK)
            return {};
        out.resize(size);
        return out;
    }
}

// The value of key in "a=T,f=32,s=660", or -1.
int kittyKey(std::string_view control, std::string_view key) {
    const std::string k = std::string(key) + "=";
    for (size_t at = 0; at < control.size();) {
        const size_t comma = control.find(',', at);
        const std::string_view part = control.substr(at, comma - at);
        if (part.starts_with(k))
            return std::atoi(std::string(part.substr(k.size())).c_str());
        if (comma == std::string_view::npos)
            break;
        at = comma + 1;
    }
    return -1;
}

struct KittyImage {
    std::string control;  // the first command's keys
    Decoded image;
};

// The image that kitty's commands in terminal output transmit: the first command's keys, and
// its chunks' data, each chunk decoded by itself (each may end in padding) and joined.
KittyImage decodeKitty(const std::string& out) {
    KittyImage k;
    std::string raw;
    bool first = true;
    for (size_t at = out.find("\x1b_G"); at != std::string::npos; at = out.find("\x1b_G", at)) {
        const size_t end = out.find("\x1b\\", at);
        const std::string_view command = std::string_view(out).substr(at + 3, end - at - 3);
        at = end;
        const size_t semicolon = command.find(';');
        const std::string_view control = command.substr(0, semicolon);
        if (control.starts_with("a=d"))
            continue;
        if (first)
            k.control = std::string(control);
        first = false;
        if (semicolon != std::string_view::npos)
            raw += base64Decode(command.substr(semicolon + 1));
    }
    if (k.control.find("o=z") != std::string::npos)
        raw = inflate(raw);
    const int width = kittyKey(k.control, "s"), height = kittyKey(k.control, "v");
    const int bytes = kittyKey(k.control, "f") / 8;
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    EXPECT_EQ(raw.size(), static_cast<size_t>(width * height * bytes));
    if (width <= 0 || height <= 0 || raw.size() != static_cast<size_t>(width * height * bytes))
        return k;
    k.image.width = width;
    k.image.height = height;
    for (size_t i = 0; i < raw.size(); i += static_cast<size_t>(bytes))
        k.image.pixels.push_back(Rgb{static_cast<uint8_t>(raw[i]), static_cast<uint8_t>(raw[i + 1]),
                                     static_cast<uint8_t>(raw[i + 2])});
    return k;
}

// Where the 4:3 screen lies in an image of width x height pixels over a placement's cells
// (an image the terminal scales to its cells may have fewer pixels than the cells).
struct Screen {
    int left, top, width, height;
};
Screen screenIn(const PicturePlacement& p, int width, int height) {
    const double w = p.columns * p.cellWidth, h = p.rows * p.cellHeight;
    const double sw = std::min(w, h * 4 / 3), sh = sw * 3 / 4;
    const double fx = width / w, fy = height / h;
    return {static_cast<int>((w - sw) / 2 * fx), static_cast<int>((h - sh) / 2 * fy),
            static_cast<int>(sw * fx), static_cast<int>(sh * fy)};
}

TEST(PicturePlacement, A43ScreenAsLargeAsFitsCentred) {
    struct Case {
        const char* what;
        PictureArea area;
        GraphicsProtocol protocol;
        PicturePlacement placed;
    };
    const Case cases[] = {
        {"80x25 of unknown cells, symbols: all rows, 4/3 of 50 half-cells across",
         {80, 25, 0, 0},
         GraphicsProtocol::Symbols,
         {6, 0, 67, 25, 8, 16}},
        {"sixel keeps the last row free",
         {80, 25, 10, 20},
         GraphicsProtocol::Sixel,
         {8, 0, 64, 24, 10, 20}},
        {"so does iTerm2", {80, 25, 10, 20}, GraphicsProtocol::Iterm, {8, 0, 64, 24, 10, 20}},
        {"kitty may use it: the screen needs 66.7 columns, so 67",
         {80, 25, 10, 20},
         GraphicsProtocol::Kitty,
         {6, 0, 67, 25, 10, 20}},
        {"a tall terminal: as wide as it is, centred down",
         {80, 60, 0, 0},
         GraphicsProtocol::Symbols,
         {0, 15, 80, 30, 8, 16}},
        {"a wide terminal: centred across",
         {200, 25, 8, 16},
         GraphicsProtocol::Symbols,
         {66, 0, 67, 25, 8, 16}},
        {"square cells", {80, 25, 10, 10}, GraphicsProtocol::Symbols, {23, 0, 33, 25, 10, 10}},
        {"odd cells: sixel takes the cells the screen needs",
         {80, 25, 7, 15},
         GraphicsProtocol::Sixel,
         {5, 0, 69, 24, 7, 15}},
        {"a cell of 500x1000 pixels, a terminal's wild answer, is taken as the largest cell",
         {80, 25, 500, 1000},
         GraphicsProtocol::Sixel,
         {8, 0, 64, 24, 64, 128}},
        {"so is one of 99999x99999",
         {80, 25, 99999, 99999},
         GraphicsProtocol::Kitty,
         {6, 0, 67, 25, 64, 128}},
        {"and each side on its own",
         {80, 25, 7, 99999},
         GraphicsProtocol::Symbols,
         {0, 11, 80, 3, 7, 128}},
        {"a cell size with one side unknown is no size",
         {80, 25, 10, 0},
         GraphicsProtocol::Symbols,
         {6, 0, 67, 25, 8, 16}},
        {"a tall terminal of square cells: exactly 30 rows, the odd row left below",
         {40, 41, 12, 12},
         GraphicsProtocol::Kitty,
         {0, 5, 40, 30, 12, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(frontend::placePicture(c.area, c.protocol), c.placed);
    }
}

TEST(PictureRenderer, SymbolsShowThePicturesColoursInTheRightCells) {
    for (const auto depth : {frontend::ColourDepth::TrueColour, frontend::ColourDepth::Xterm256}) {
        SCOPED_TRACE(depth == frontend::ColourDepth::TrueColour ? "24-bit" : "256");
        // A terminal with a palette draws the picture in direct colour all the same.
        for (const auto palette :
             {frontend::PaletteControl::None, frontend::PaletteControl::Osc4}) {
            PictureRenderer r;
            r.setProfile({depth, palette}, GraphicsProtocol::Symbols);
            EmulatedTerminal term;
            term.feed(render(r, quadrants(), {80, 25, 0, 0}));
            // The picture covers columns 6 to 72; each quarter's cells show its colour,
            // whether as a blank's background or a full block's foreground.
            const auto shows = [&](int column, int row) {
                const char32_t ch = term.ch(column, row);
                return ch == U'█' ? term.fg(column, row) : term.bg(column, row);
            };
            for (int row = 1; row < 24; ++row) {
                for (int column = 8; column < 71; ++column) {
                    if (row == 12 || row == 13 || column == 39 || column == 40)
                        continue;  // the quarters' edges: a symbol of both colours
                    const double x = (column - 6 + 0.5) / 67, y = (row + 0.5) / 25;
                    ASSERT_EQ(shows(column, row), quadrant(x, y)) << column << "," << row;
                }
            }
            for (int row = 0; row < 25; ++row) {
                for (const int column : {0, 5, 73, 79}) {
                    ASSERT_EQ(term.bg(column, row), black) << "beside the picture";
                }
            }
            EXPECT_FALSE(term.cursorVisible());
            if (depth == frontend::ColourDepth::Xterm256) {
                // The 240 colours every terminal shows alike, never its own 16, which a
                // theme may have changed: black too is the cube's.
                const std::string out = render(r, quadrants(), {80, 24, 0, 0});
                for (size_t at = out.find(";5;"); at != std::string::npos;
                     at = out.find(";5;", at + 1))
                    EXPECT_GE(std::atoi(out.c_str() + at + 3), 16) << out.substr(at - 2, 8);
            }
        }
    }
}

TEST(PictureRenderer, SymbolsDrawEdgesWithBlockSymbols) {
    PictureRenderer r;
    r.setProfile(truecolour(), GraphicsProtocol::Symbols);
    // Quarters whose edge falls inside a cell: a symbol of both colours draws it.
    EmulatedTerminal term;
    term.feed(render(r, quadrants(), {80, 25, 0, 0}));
    // Red above, blue below, half way down row 12: a half block of both, either way round.
    const char32_t edge = term.ch(10, 12);
    ASSERT_TRUE(edge == U'▀' || edge == U'▄') << static_cast<uint32_t>(edge);
    EXPECT_TRUE(near(edge == U'▀' ? term.fg(10, 12) : term.bg(10, 12), red));
    EXPECT_TRUE(near(edge == U'▀' ? term.bg(10, 12) : term.fg(10, 12), blue));
    // Red left, green right: a left or right half block.
    const char32_t side = term.ch(39, 5);
    ASSERT_TRUE(side == U'▌' || side == U'▐') << static_cast<uint32_t>(side);
    EXPECT_TRUE(near(side == U'▌' ? term.fg(39, 5) : term.bg(39, 5), red));
    EXPECT_TRUE(near(side == U'▌' ? term.bg(39, 5) : term.fg(39, 5), green));
}

TEST(PictureRenderer, OnTheLinuxConsoleOnlyItsFontsBlocksAndItsSlots) {
    PictureRenderer r;
    r.setProfile({frontend::ColourDepth::TrueColour, frontend::PaletteControl::LinuxConsole},
                 GraphicsProtocol::Symbols);
    const std::string out = render(r, ramps(320, 200), {80, 25, 0, 0});
    EXPECT_NE(out.find("\x1b]P0000000"), std::string::npos) << "its slots set to the PC's";
    EXPECT_NE(out.find("\x1b]P9ff5555"), std::string::npos) << "light red in bright red's slot";
    // Each colour one of the 16 slots, and backgrounds the eight dark ones the console has.
    for (size_t at = out.find("\x1b["); at != std::string::npos; at = out.find("\x1b[", at + 1)) {
        const size_t end = out.find_first_of("ABCDGHJKdlhm", at + 2);
        ASSERT_NE(end, std::string::npos);
        if (out[end] != 'm')
            continue;
        const std::string parameters = out.substr(at + 2, end - at - 2);
        for (size_t p = 0; p <= parameters.size();) {
            const size_t semicolon = std::min(parameters.find(';', p), parameters.size());
            const int n = std::atoi(parameters.substr(p, semicolon - p).c_str());
            EXPECT_TRUE(n == 0 || (n >= 30 && n <= 37) || (n >= 40 && n <= 47) ||
                        (n >= 90 && n <= 97))
                << parameters;
            p = semicolon + 1;
        }
    }
    // White is the console's bright white, slot 15 (its edge with black a half block in it).
    PictureRenderer bright;
    bright.setProfile({frontend::ColourDepth::TrueColour, frontend::PaletteControl::LinuxConsole},
                      GraphicsProtocol::Symbols);
    const std::string whiteOut = render(bright,
                                        pictureOf(320, 200,
                                                  [](int x, int) {
                                                      return x < 160 ? Rgb{255, 255, 255} : black;
                                                  }),
                                        {80, 25, 0, 0});
    EXPECT_TRUE(whiteOut.find("[97") != std::string::npos ||
                whiteOut.find(";97") != std::string::npos)
        << whiteOut.substr(0, 200);
    // Every character drawn is one the console's font has.
    EmulatedTerminal term;
    term.feed(out);
    for (int row = 0; row < 25; ++row)
        for (int column = 0; column < 80; ++column) {
            const char32_t ch = term.ch(column, row);
            ASSERT_TRUE(std::u32string_view(U" █▀▄▌▐").find(ch) != std::u32string_view::npos)
                << static_cast<uint32_t>(ch) << " at " << column << "," << row;
        }
}

TEST(PictureRenderer, SymbolsSendOnlyTheCellsThatChanged) {
    PictureRenderer r;
    r.setProfile(truecolour(), GraphicsProtocol::Symbols);
    const PictureArea area{80, 25, 0, 0};
    const std::string first = render(r, quadrants(), area);
    EXPECT_EQ(render(r, quadrants(), area), "") << "the same picture again";

    // The white quarter turns yellow.
    GraphicsPicture changed = quadrants();
    for (int y = 100; y < 200; ++y)
        for (int x = 160; x < 320; ++x)
            changed.pixels[static_cast<size_t>(y * 320 + x)] = Rgb{255, 255, 0};
    const std::string second = render(r, changed, area);
    // Every cell it moves to and writes lies in that quarter: rows 13 to 25, columns 40 to 73.
    int written = 0;
    for (size_t at = 0; at < second.size();) {
        if (second[at] == '\x1b') {
            const size_t end = second.find_first_of("ABCDGHm", at + 2);
            ASSERT_NE(end, std::string::npos);
            if (second[end] == 'H') {
                int row = 0, column = 0;
                ASSERT_EQ(std::sscanf(second.c_str() + at, "\x1b[%d;%dH", &row, &column), 2);
                EXPECT_GE(row, 13);
                EXPECT_GE(column, 40);
                EXPECT_LE(column, 73);
            }
            at = end + 1;
            continue;
        }
        // One character, of one to four bytes.
        const auto lead = static_cast<unsigned char>(second[at]);
        at += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        ++written;
    }
    EXPECT_GT(written, 12 * 33);
    EXPECT_LE(written, 13 * 34);
    EmulatedTerminal term;
    term.feed(first + second);
    EXPECT_EQ(term.bg(60, 20), (Rgb{255, 255, 0}));
    EXPECT_EQ(term.bg(20, 20), blue) << "untouched";
    EXPECT_EQ(term.bg(60, 5), green);

    // The same through a renderer that draws everything: the terminals agree cell by cell.
    PictureRenderer fresh;
    fresh.setProfile(truecolour(), GraphicsProtocol::Symbols);
    EmulatedTerminal whole;
    whole.feed(render(fresh, changed, area));
    for (int row = 0; row < 25; ++row)
        for (int column = 0; column < 80; ++column) {
            ASSERT_EQ(term.ch(column, row), whole.ch(column, row)) << column << "," << row;
            ASSERT_EQ(term.bg(column, row), whole.bg(column, row)) << column << "," << row;
            if (term.ch(column, row) != U' ') {
                ASSERT_EQ(term.fg(column, row), whole.fg(column, row)) << column << "," << row;
            }
        }
}

TEST(PictureRenderer, ANewSizeDrawsEverythingAgain) {
    // Each way of drawing clears the screen for its new size first; kitty deletes its images.
    for (const auto protocol : {GraphicsProtocol::Sixel, GraphicsProtocol::Kitty,
                                GraphicsProtocol::Iterm, GraphicsProtocol::Symbols}) {
        SCOPED_TRACE(static_cast<int>(protocol));
        PictureRenderer again;
        again.setProfile(truecolour(), protocol);
        (void)render(again, quadrants(), {80, 25, 8, 16});
        const std::string resized = render(again, quadrants(), {100, 30, 8, 16});
        EXPECT_NE(resized.find("\x1b[2J"), std::string::npos);
        EXPECT_EQ(resized.find("\x1b_Ga=d,d=A") != std::string::npos,
                  protocol == GraphicsProtocol::Kitty);
    }
    PictureRenderer r;
    r.setProfile(truecolour(), GraphicsProtocol::Symbols);
    (void)render(r, quadrants(), {80, 25, 0, 0});
    const std::string wider = render(r, quadrants(), {100, 30, 0, 0});
    EmulatedTerminal term(30, 100);
    term.feed(wider);
    EXPECT_NE(wider.find("\x1b[2J"), std::string::npos);
    // 4/3 of 60 half-cells is 80 columns, from column 10.
    EXPECT_EQ(term.bg(9, 15), black);
    EXPECT_EQ(term.bg(11, 2), red);
    EXPECT_EQ(term.bg(88, 27), white);
    EXPECT_EQ(term.bg(90, 27), black);
}

TEST(PictureRenderer, SixelsDecodeToThePicture) {
    struct Case {
        const char* what;
        GraphicsPicture picture;
        PictureArea area;
    };
    const Case cases[] = {
        {"320x200 in 80x25 cells of 10x20", ramps(320, 200), {80, 25, 10, 20}},
        {"640x200, pixels twice as tall as wide", ramps(640, 200), {80, 25, 10, 20}},
        {"720x348 in cells the screen does not fill", ramps(720, 348), {80, 25, 7, 15}},
        {"the quarters in a wide terminal", quadrants(), {120, 30, 8, 16}},
        {"few large cells, which the screen leaves a ninth of", quadrants(), {3, 3, 60, 60}},
        {"cells the terminal claims are 500x1000 pixels", quadrants(), {80, 25, 500, 1000}},
        {"or 99999x99999", quadrants(), {80, 25, 99999, 99999}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PictureRenderer r;
        r.setProfile(truecolour(), GraphicsProtocol::Sixel);
        const std::string out = render(r, c.picture, c.area);
        const PicturePlacement place = frontend::placePicture(c.area, GraphicsProtocol::Sixel);
        // At the placement's top-left cell.
        const std::string at = frontend::cursorTo(place.column, place.row);
        EXPECT_NE(out.find(at + "\x1bP"), std::string::npos);
        const Decoded image = decodeSixel(out);
        ASSERT_GE(image.width, place.columns * place.cellWidth - 1);
        ASSERT_LE(image.width, place.columns * place.cellWidth);
        ASSERT_GE(image.height, place.rows * place.cellHeight - 5);
        ASSERT_LE(image.height, place.rows * place.cellHeight);
        const Screen s =
            screenIn(place, place.columns * place.cellWidth, place.rows * place.cellHeight);
        EXPECT_LT(largestRegionError(image, s.left, s.top, s.width, s.height, c.picture), 16.0);
        // Where the screen does not fill the cells, black.
        if (s.left > 1) {
            EXPECT_EQ(image.at(0, image.height / 2), black);
        }
    }
}

TEST(PictureRenderer, AShiftedOrMirroredSixelImageWouldBeCaught) {
    // The comparison itself: an image of the picture mirrored is far off.
    const GraphicsPicture p = ramps(320, 200);
    Decoded mirrored{320, 200, {}};
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            mirrored.pixels.push_back(p.pixels[static_cast<size_t>(y * 320 + 319 - x)]);
    EXPECT_GT(largestRegionError(mirrored, 0, 0, 320, 200, p), 100.0);
}

TEST(PictureRenderer, KittyImagesCarryThePictureAndReplaceTheLastOne) {
    struct Case {
        const char* what;
        GraphicsPicture picture;
        int width, height;  // of the image sent
    };
    // 67x25 cells of 10x20; the terminal scales the image to them, so it is sent with no more
    // pixels than the picture has, up to the terminal's own.
    const Case cases[] = {
        {"640x480: the terminal's pixels", ramps(640, 480), 670, 500},
        {"320x200: its own, 5 by 8 a cell", ramps(320, 200), 335, 200},
        {"640x200: pixels twice as tall as wide", ramps(640, 200), 670, 200},
    };
    const PictureArea area{80, 25, 10, 20};
    const PicturePlacement place = frontend::placePicture(area, GraphicsProtocol::Kitty);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PictureRenderer r;
        r.setProfile(truecolour(), GraphicsProtocol::Kitty);
        const std::string out = render(r, c.picture, area);
        EXPECT_TRUE(out.starts_with("\x1b_Ga=d,d=A,q=2\x1b\\")) << "whatever was there goes";
        EXPECT_NE(out.find(frontend::cursorTo(place.column, place.row) + "\x1b_Ga=T,i=1,"),
                  std::string::npos);
        const KittyImage k = decodeKitty(out);
        EXPECT_EQ(kittyKey(k.control, "c"), place.columns);
        EXPECT_EQ(kittyKey(k.control, "r"), place.rows);
        EXPECT_EQ(kittyKey(k.control, "C"), 1) << "the cursor stays";
        EXPECT_EQ(kittyKey(k.control, "q"), 2) << "no answer";
        EXPECT_NE(k.control.find(",o=z"), std::string::npos) << "compressed";
        ASSERT_EQ(k.image.width, c.width);
        ASSERT_EQ(k.image.height, c.height);
        const Screen s = screenIn(place, k.image.width, k.image.height);
        EXPECT_LT(largestRegionError(k.image, s.left, s.top, s.width, s.height, c.picture), 8.0);

        // The next image under the other id, and the last one deleted once it is covered.
        const std::string next = render(r, quadrants(), area);
        EXPECT_EQ(next.find("\x1b_Ga=d,d=A"), std::string::npos);
        EXPECT_EQ(next.find("\x1b[2J"), std::string::npos) << "the screen stays as it is";
        const size_t image = next.find("\x1b_Ga=T,i=2,");
        ASSERT_NE(image, std::string::npos);
        EXPECT_TRUE(next.ends_with("\x1b_Ga=d,d=I,i=1,q=2\x1b\\"));
        const std::string third = render(r, c.picture, area);
        EXPECT_NE(third.find("\x1b_Ga=T,i=1,"), std::string::npos);
        EXPECT_TRUE(third.ends_with("\x1b_Ga=d,d=I,i=2,q=2\x1b\\"));
    }
}

TEST(PictureRenderer, ITerm2ImagesFillThePlacementsCells) {
    PictureRenderer r;
    r.setProfile(truecolour(), GraphicsProtocol::Iterm);
    const PictureArea area{80, 25, 10, 20};
    const std::string out = render(r, quadrants(), area);
    const PicturePlacement place = frontend::placePicture(area, GraphicsProtocol::Iterm);
    const std::string head = frontend::cursorTo(place.column, place.row) +
                             "\x1b]1337;File=inline=1;width=" + std::to_string(place.columns) +
                             ";height=" + std::to_string(place.rows) + ";preserveAspectRatio=0:";
    const size_t at = out.find(head);
    ASSERT_NE(at, std::string::npos);
    ASSERT_TRUE(out.ends_with("\a"));
    const std::string file = base64Decode(
        std::string_view(out).substr(at + head.size(), out.size() - 1 - at - head.size()));
    EXPECT_TRUE(file.starts_with("II*") || file.starts_with("\x89PNG")) << "an image file";
    // The picture's own pixels (the terminal scales them to the cells), 64 columns of 5 and
    // 24 rows of 9: more than the picture's 320x200, fewer than the terminal's 640x480.
    EXPECT_GE(file.size(), static_cast<size_t>(64 * 5 * 24 * 9 * 3));
    EXPECT_LT(file.size(), static_cast<size_t>(640 * 480 * 3));
}

TEST(PictureRenderer, RemovingAPictureClearsTheScreenAndDeletesKittysImages) {
    for (const auto protocol : {GraphicsProtocol::Symbols, GraphicsProtocol::Sixel,
                                GraphicsProtocol::Kitty, GraphicsProtocol::Iterm}) {
        PictureRenderer r;
        r.setProfile(truecolour(), protocol);
        EXPECT_EQ(r.remove(), "") << "nothing shown, nothing to take away";
        (void)render(r, quadrants(), {80, 25, 10, 20});
        EXPECT_TRUE(r.shown());
        const std::string gone = r.remove();
        EXPECT_NE(gone.find("\x1b[2J"), std::string::npos);
        EXPECT_EQ(gone.find("\x1b_Ga=d") != std::string::npos, protocol == GraphicsProtocol::Kitty);
        EXPECT_FALSE(r.shown());
        EXPECT_EQ(r.remove(), "");
        // Shown again, it is drawn whole.
        EXPECT_NE(render(r, quadrants(), {80, 25, 10, 20}).find("\x1b[2J"), std::string::npos);
    }
}

TEST(PictureRenderer, APictureOfNothingIsNotDrawn) {
    PictureRenderer r;
    r.setProfile(truecolour(), GraphicsProtocol::Symbols);
    EXPECT_EQ(r.render(GraphicsPicture{}, {80, 25, 0, 0}), std::nullopt);
    GraphicsPicture torn = quadrants();
    torn.pixels.pop_back();
    EXPECT_EQ(r.render(torn, {80, 25, 0, 0}), std::nullopt);
    EXPECT_FALSE(r.shown());
}

}  // namespace
