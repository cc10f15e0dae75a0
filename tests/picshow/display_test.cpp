#include "picshow/display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "headless/headless_host.h"
#include "machine/core/machine.h"
#include "machine/dos/program_loader.h"
#include "machine/video/palette.h"
#include "picshow/image_layout.h"
#include "tests/picshow/picture_run.h"
#include "tools/picpack/dos_executable.h"
#include "tools/picpack/indexed_picture.h"
#include "tools/picpack/load_image.h"
#include "tools/picpack/picture_data.h"

namespace {

using machine::Adapter;
using picpack::IndexedPicture;
using testing_support::at;
using testing_support::Key;
using testing_support::loadImageOf;
using testing_support::PictureRun;
using testing_support::runPicture;

constexpr const char* noAdapter = "No graphics card available";
constexpr const char* wrongAdapter = "Inappropriate video card";

machine::MachineConfig pcWith(Adapter adapter) {
    machine::MachineConfig c;
    c.adapter = adapter;
    return c;
}

// A picture whose every pixel tells where it is: diagonal bands of all the indices the depth
// has, a different pattern in every line so that lines in the wrong place show.
IndexedPicture pattern(int width, int height, int depth) {
    IndexedPicture p;
    p.width = width;
    p.height = height;
    p.depth = depth;
    p.pixels.resize(static_cast<size_t>(width) * height);
    const int colours = 1 << depth;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.at(x, y) = static_cast<uint8_t>((x / 3 + y * 7 + (x * y) / 11) % colours);
    for (int i = 0; i < 256; ++i) {
        // Multiples of 4 at depth 8; the EGA's four levels at depths 2 to 4.
        const auto level = [&](int v) {
            return static_cast<uint8_t>(depth == 8 ? (v * 4) % 256 : (v % 4) * 84);
        };
        p.palette[i] = {level(i), level(i * 3 + 1), level(i * 7 + 2)};
    }
    return p;
}

// The colour a 6-bit DAC value shows, 8 bits a component.
uint8_t dacLevel(uint8_t paletteValue) {
    return static_cast<uint8_t>((paletteValue / 4) * 255 / 63);
}

// What the EGA palette shows for a palette entry of the picture: two bits a component.
uint8_t egaLevel(uint8_t v) {
    return v < 52 ? 0 : v < 120 ? 0x55 : v < 188 ? 0xAA : 0xFF;
}

// Compares the picture as the display shows it with the picture, pixel by pixel, through
// `colourOf` (index to colour), within the screen's size; reports the first difference.
template <class ColourOf>
void expectShows(const PictureRun& run, const IndexedPicture& picture, ColourOf colourOf,
                 machine::Rgb background = {}) {
    ASSERT_GT(run.shown.width, 0) << "no graphics mode at the key wait";
    for (int y = 0; y < run.shown.height; ++y) {
        for (int x = 0; x < run.shown.width; ++x) {
            const bool inside = x < picture.width && y < picture.height;
            const machine::Rgb want = inside ? colourOf(picture.at(x, y)) : background;
            const machine::Rgb got = run.shown.pixels[static_cast<size_t>(y) * run.shown.width + x];
            if (got != want) {
                ADD_FAILURE() << "pixel " << x << "," << y << " shows " << int(got.r) << ","
                              << int(got.g) << "," << int(got.b) << ", not " << int(want.r) << ","
                              << int(want.g) << "," << int(want.b);
                return;
            }
        }
    }
}

const machine::Rgb white{0xFF, 0xFF, 0xFF};
const machine::Rgb black{};

// ---- which adapter, and what the program says ---------------------------------------------

// Takes modes out of the video BIOS's static functionality table (bit n of its bytes 0 to 2
// for mode n), which service 1Bh points at.
std::function<void(machine::Machine&)> withoutModes(std::vector<uint8_t> modes) {
    if (modes.empty())
        return {};
    return [modes](machine::Machine& m) {
        machine::Registers r;
        r.ax = 0x1B00;
        r.es = 0x9000;
        r.di = 0;
        m.interrupt(0x10, r);
        const uint32_t table = machine::linearAddress(m.peek16(0x90002), m.peek16(0x90000));
        for (const uint8_t mode : modes)
            *m.linear(table + mode / 8) &= static_cast<uint8_t>(~(1u << (mode % 8)));
    };
}

TEST(PictureDisplay, TellsTheAdaptersApartAndAnswersEach) {
    const std::vector<uint8_t> depth8 = loadImageOf(pattern(320, 200, 8));
    const struct {
        const char* name;
        Adapter adapter;
        uint16_t code;
        int exitCode;
        const char* message;
        std::vector<uint8_t> without = {};  // modes the BIOS's functionality table leaves out
    } cases[] = {
        {"VGA", Adapter::VgaColour, 9, 0, ""},
        // A BIOS with service 1Bh is taken by the modes its table offers: 10h and 0Fh
        // without 11h are an EGA's, one of 10h and 0Fh alone a CGA's.
        {"1Bh without 11h", Adapter::VgaColour, 3, 2, wrongAdapter, {0x11}},
        {"1Bh without 11h and 10h", Adapter::VgaColour, 1, 2, wrongAdapter, {0x10, 0x11}},
        {"1Bh without 11h and 0Fh", Adapter::VgaColour, 1, 2, wrongAdapter, {0x0F, 0x11}},
        // The MCGA's BIOS offers mode 11h but lives in the system board's ROM: without an
        // option ROM the probe finds memory at B800h and takes it for a CGA.
        {"MCGA has no option ROM", Adapter::Mcga, 1, 2, wrongAdapter},
        {"EGA has no 1Bh", Adapter::EgaColour, 3, 2, wrongAdapter},
        {"CGA has no adapter BIOS", Adapter::Cga, 1, 2, wrongAdapter},
        {"Hercules: its retrace shows in 3BAh", Adapter::Hercules, 7, 2, wrongAdapter},
        {"MDA: memory at B000h, no retrace bit", Adapter::Mda, 0xFFFF, 1, noAdapter},
        // Mode 7 on a card whose BIOS offers it sends the program to the Hercules probe.
        {"VGA in mode 7", Adapter::VgaMono, 0xFFFF, 1, noAdapter},
        {"EGA in mode 7", Adapter::EgaMono, 0xFFFF, 1, noAdapter},
        {"no adapter at all", Adapter::None, 0xFFFF, 1, noAdapter},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PictureRun run = runPicture(pcWith(c.adapter), depth8, Key::AfterTheWait,
                                          picpack::shippedCodeBytes, withoutModes(c.without));
        EXPECT_EQ(run.adapterCode, c.code);
        EXPECT_EQ(run.exitCode, c.exitCode);
        if (c.exitCode != 0) {
            EXPECT_FALSE(run.waited);
            EXPECT_EQ(run.modeAtEnd, machine::isMonochrome(c.adapter) ? 7 : 3)
                << "the failure paths leave the mode alone";
            // On the screen where there is one, and through DOS in any case.
            if (c.adapter != Adapter::None) {
                EXPECT_EQ(run.firstRow, c.message);
            }
            EXPECT_EQ(run.console, std::string(c.message) + "\r\n");
        } else {
            EXPECT_EQ(run.console, "");
            EXPECT_EQ(run.modeAtWait, 0x13);
            EXPECT_EQ(run.modeAtEnd, 3);
        }
    }
}

// The Hercules card's sync bit is low through its retrace, the last 1.1 ms of each 20 ms
// frame; the fourth timer tick after the machine's start, at 219.7 ms, comes 0.8 ms into one.
// A probe that starts in that retrace sees the first tick end before the bit rises, and must
// watch on through the next tick to find the card.
TEST(PictureDisplay, FindsTheHerculesCardWhenItsProbeStartsInTheRetraceJustBeforeATick) {
    const std::vector<uint8_t> image = loadImageOf(pattern(720, 348, 1));
    const uint16_t stack = picpack::placementFor(picpack::shippedCodeBytes).stackStart;
    for (uint64_t startUs = 218'950; startUs < 219'700; startUs += 150) {
        SCOPED_TRACE(startUs);
        machine::HeadlessHost host;
        host.script().keyAt(0, ' ', 0x39);
        machine::MachineConfig config = pcWith(Adapter::Hercules);
        config.virtualClock = true;
        config.startMode = 7;
        machine::Machine pc(config, host);
        const auto loaded = machine::loadExecutable(pc, picpack::dosExecutable(image, stack));
        ASSERT_TRUE(loaded) << loaded.error().reason;
        const uint16_t imageSegment = loaded->imageSegment;
        pc.delay(startUs);
        EXPECT_EQ(pc.run([] { picshow::showPicture(); }), 0);
        EXPECT_EQ(pc.peek16(machine::linearAddress(imageSegment, picshow::layout::adapterCode)), 7);
    }
}

// Without an adapter BIOS the probe's patterns stay at the start of the memory it found. The
// message that follows goes over the characters of the first cells and leaves their
// attributes: the patterns' high bytes.
TEST(PictureDisplay, TheMemoryProbeLeavesItsPatterns) {
    const std::vector<uint8_t> depth8 = loadImageOf(pattern(320, 200, 8));
    for (Adapter adapter : {Adapter::Cga, Adapter::Hercules, Adapter::Mda}) {
        const PictureRun run = runPicture(pcWith(adapter), depth8);
        const uint16_t segment = adapter == Adapter::Cga ? 0xB800 : 0xB000;
        for (uint16_t word = 0; word < 16; ++word) {
            const uint32_t high = at(segment, static_cast<uint16_t>(word * 2 + 1));
            EXPECT_EQ(run.memoryAtEnd[high], (word & 1) == 0 ? 0x55 : 0xAA)
                << "adapter " << int(adapter) << " word " << word;
        }
    }
}

// ---- every mode with its picture ----------------------------------------------------------

TEST(PictureDisplay, ShowsADepth8PictureInMode13hThroughTheDac) {
    const IndexedPicture picture = pattern(320, 200, 8);
    for (bool runLength : {true, false}) {
        SCOPED_TRACE(runLength ? "run-length" : "raw: the data passes 64 KB");
        const PictureRun run =
            runPicture(pcWith(Adapter::VgaColour), loadImageOf(picture, runLength));
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.modeAtWait, 0x13);
        expectShows(run, picture, [&](uint8_t i) {
            const picpack::Colour& c = picture.palette[i];
            return machine::Rgb{dacLevel(c.red), dacLevel(c.green), dacLevel(c.blue)};
        });
        for (int i = 0; i < 64000; i += 997)
            EXPECT_EQ(run.memoryAtWait[at(0xA000, static_cast<uint16_t>(i))], picture.pixels[i]);
    }
}

TEST(PictureDisplay, ShowsPlanarPicturesThroughTheEgaPalette) {
    const struct {
        const char* name;
        Adapter adapter;
        int width, height, depth;
        uint8_t mode;
        int lines;
        bool thresholds = false;  // a palette of the values either side of the EGA's steps
    } cases[] = {
        {"VGA shows all 480 lines", Adapter::VgaColour, 640, 480, 4, 0x12, 480},
        {"the palette's values either side of each of the EGA's steps", Adapter::EgaColour, 640,
         350, 4, 0x10, 350, true},
        {"a line that ends inside a byte", Adapter::EgaColour, 604, 350, 3, 0x10, 350},
        {"EGA shows the first 350", Adapter::EgaColour, 640, 480, 4, 0x10, 350},
        {"two planes", Adapter::VgaColour, 640, 200, 2, 0x12, 200},
        {"three planes on the EGA", Adapter::EgaColour, 600, 350, 3, 0x10, 350},
        {"320 pixels fill the left half", Adapter::VgaColour, 320, 200, 4, 0x12, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IndexedPicture picture = pattern(c.width, c.height, c.depth);
        if (c.thresholds) {
            constexpr uint8_t sides[] = {51, 52, 119, 120, 187, 188};
            for (size_t i = 0; i < 16; ++i)
                picture.palette[i] = {sides[i % 6], sides[(i + 2) % 6], sides[(i + 4) % 6]};
        }
        const PictureRun run = runPicture(pcWith(c.adapter), loadImageOf(picture));
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.modeAtWait, c.mode);
        const auto colourOf = [&](uint8_t i) {
            const picpack::Colour& p = picture.palette[i];
            return machine::Rgb{egaLevel(p.red), egaLevel(p.green), egaLevel(p.blue)};
        };
        // Beyond the picture the planes stay clear: colour 0, which the palette set too.
        expectShows(run, picture, colourOf, colourOf(0));
        // Each plane holds its bit of every pixel, and the planes the picture has not are
        // left clear.
        const int planeLine = (c.width + 7) / 8;
        for (int y = 0; y < c.lines; y += 37) {
            const std::vector<std::vector<uint8_t>> lines = picpack::dataLines(picture, y);
            for (int k = 0; k < 4; ++k) {
                for (int b = 0; b < 80; ++b) {
                    const uint8_t want = k < c.depth && b < planeLine ? lines[k][b] : 0;
                    ASSERT_EQ(run.planes[k][y * 80 + b], want) << "plane " << k << " line " << y;
                }
            }
        }
    }
}

TEST(PictureDisplay, ShowsDepth1PicturesInEveryModeThatTakesThem) {
    const struct {
        const char* name;
        Adapter adapter;
        int width, height;
        uint8_t mode;  // at the wait; the Hercules card has no BIOS mode, so it stays
        uint8_t endMode;
    } cases[] = {
        {"CGA, two banks", Adapter::Cga, 640, 200, 0x06, 0x03},
        {"CGA clips a line wider than 640 to 80 bytes", Adapter::Cga, 800, 200, 0x06, 0x03},
        {"EGA writes all planes: colour 15", Adapter::EgaColour, 640, 350, 0x10, 0x03},
        {"VGA", Adapter::VgaColour, 640, 480, 0x12, 0x03},
        {"Hercules, four banks", Adapter::Hercules, 720, 348, 0x07, 0x07},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const IndexedPicture picture = pattern(c.width, c.height, 1);
        const PictureRun run = runPicture(pcWith(c.adapter), loadImageOf(picture));
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.modeAtWait, c.mode);
        EXPECT_EQ(run.modeAtEnd, c.endMode);
        EXPECT_TRUE(run.interruptsOnAtWait);
        const bool hercules = c.adapter == Adapter::Hercules;
        if (hercules) {
            // The card's 6845 programmed for graphics, all twelve registers, and for text
            // again at the end (its cursor in the last two).
            const std::array<uint8_t, 12> graphics{0x35, 0x2D, 0x2E, 0x07, 0x5B, 0x02,
                                                   0x57, 0x57, 0x02, 0x03, 0x00, 0x00};
            const std::array<uint8_t, 12> text{0x61, 0x50, 0x52, 0x0F, 0x19, 0x06,
                                               0x19, 0x19, 0x02, 0x0D, 0x0B, 0x0C};
            for (size_t i = 0; i < 12; ++i) {
                EXPECT_EQ(run.crtcAtWait[i], graphics[i]) << "register " << i;
                EXPECT_EQ(run.crtcAtEnd[i], text[i]) << "register " << i;
            }
        }
        // The Hercules card shows its set pixels in its display's one colour.
        const machine::Rgb on = hercules ? run.shown.pixels[3] : white;
        ASSERT_NE(picture.at(3, 0), 0);
        expectShows(run, picture, [&](uint8_t i) { return i != 0 ? on : black; });
        if (c.adapter == Adapter::Cga || hercules) {
            // The lines in their banks, as many bytes as the screen has.
            const int banks = hercules ? 4 : 2, bytes = hercules ? 90 : 80;
            const uint16_t segment = hercules ? 0xB000 : 0xB800;
            for (int y = 0; y < c.height; y += 13) {
                const std::vector<uint8_t> line = picpack::dataLines(picture, y)[0];
                const auto offset =
                    static_cast<uint16_t>((y / banks) * bytes + (y % banks) * 0x2000);
                for (int b = 0; b < bytes; ++b)
                    ASSERT_EQ(run.memoryAtWait[at(segment, static_cast<uint16_t>(offset + b))],
                              b < static_cast<int>(line.size()) ? line[b] : 0)
                        << "line " << y << " byte " << b;
            }
        }
    }
}

// ---- the run-length data and the key ------------------------------------------------------

// Writes a word into a load image.
void putWord(std::vector<uint8_t>& image, uint16_t at, uint16_t value) {
    image[at] = static_cast<uint8_t>(value);
    image[at + 1] = static_cast<uint8_t>(value >> 8);
}

// A run that reaches past its line's end fills the line and ends it; the next line starts
// with the byte after the run's value.
TEST(PictureDisplay, ARunPastTheLineEndEndsTheLine) {
    IndexedPicture picture = pattern(320, 2, 8);
    std::vector<uint8_t> image = loadImageOf(picture, false);
    const uint16_t data = picshow::layout::dataOffsetFor(picshow::layout::shippedCodeEnd);
    image.resize(data);
    putWord(image, picshow::layout::dataEncoding, picshow::layout::runLengthEncoded);
    // Line 0: 300 bytes of 05h, then a run of 63 of 07h of which 20 fit. Line 1: one 09h,
    // then 319 of 0Bh.
    std::vector<uint8_t> runs;
    for (int i = 0; i < 5; ++i)
        runs.insert(runs.end(), {0xFC, 0x05});  // 5 x 60
    runs.insert(runs.end(), {0xFF, 0x07, 0x09});
    for (int left = 319; left > 0; left -= 63)
        runs.insert(runs.end(), {static_cast<uint8_t>(0xC0 | (left < 63 ? left : 63)), 0x0B});
    image.insert(image.end(), runs.begin(), runs.end());

    const PictureRun run = runPicture(pcWith(Adapter::VgaColour), image);
    ASSERT_EQ(run.exitCode, 0);
    const auto pixel = [&](int x, int y) {
        return run.memoryAtWait[at(0xA000, static_cast<uint16_t>(y * 320 + x))];
    };
    EXPECT_EQ(pixel(299, 0), 0x05);
    EXPECT_EQ(pixel(300, 0), 0x07);
    EXPECT_EQ(pixel(319, 0), 0x07);
    EXPECT_EQ(pixel(0, 1), 0x09);
    EXPECT_EQ(pixel(1, 1), 0x0B);
    EXPECT_EQ(pixel(319, 1), 0x0B);
    EXPECT_EQ(pixel(0, 2), 0x00) << "lines the picture has not stay as the mode cleared them";
}

// The load image of `picture`'s header and palette with `data` as its run-length data.
std::vector<uint8_t> withRunLengthData(const IndexedPicture& picture,
                                       const std::vector<uint8_t>& data) {
    std::vector<uint8_t> image = loadImageOf(picture, false);
    image.resize(picshow::layout::dataOffsetFor(picshow::layout::shippedCodeEnd));
    putWord(image, picshow::layout::dataEncoding, picshow::layout::runLengthEncoded);
    image.insert(image.end(), data.begin(), data.end());
    return image;
}

std::vector<uint8_t> countZeroRuns(size_t pairs) {
    std::vector<uint8_t> runs;
    for (size_t i = 0; i < pairs; ++i)
        runs.insert(runs.end(), {0xC0, 0x11});
    return runs;
}

// A run of count 0 writes nothing: the line goes on with the next byte.
TEST(PictureDisplay, ARunOfCountZeroWritesNothing) {
    std::vector<uint8_t> data = countZeroRuns(3);
    for (int left = 320; left > 0; left -= 63)
        data.insert(data.end(), {static_cast<uint8_t>(0xC0 | (left < 63 ? left : 63)), 0x05});
    data.insert(data.end(), {0xC0, 0x11, 0x07});
    const PictureRun run =
        runPicture(pcWith(Adapter::VgaColour), withRunLengthData(pattern(320, 2, 8), data));
    ASSERT_EQ(run.exitCode, 0);
    const auto pixel = [&](int x, int y) {
        return run.memoryAtWait[at(0xA000, static_cast<uint16_t>(y * 320 + x))];
    };
    EXPECT_EQ(pixel(0, 0), 0x05);
    EXPECT_EQ(pixel(319, 0), 0x05);
    EXPECT_EQ(pixel(0, 1), 0x07);
}

// Data of nothing but runs of count 0 never fills a line: the decoder stops where the data's
// segment ends and the program waits for its key as after any picture, having drawn nothing.
// 64 KB and more of them, at depth 8 and in the planes of depth 4, more than one segment holds.
TEST(PictureDisplay, DataOfCountZeroRunsEndsAtItsSegmentsEnd) {
    const struct {
        Adapter adapter;
        int width, height, depth;
        size_t pairs;
        bool oddStart = false;  // a literal 0 first: the segment's last byte is a run's mark
    } cases[] = {
        {Adapter::VgaColour, 320, 200, 8, 32 * 1024},
        {Adapter::VgaColour, 320, 200, 8, 40 * 1024},
        {Adapter::VgaColour, 320, 200, 8, 40 * 1024, true},
        {Adapter::EgaColour, 640, 350, 4, 40 * 1024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        SCOPED_TRACE(c.pairs);
        SCOPED_TRACE(c.oddStart);
        std::vector<uint8_t> data = countZeroRuns(c.pairs);
        if (c.oddStart)
            data.insert(data.begin(), 0x00);
        const PictureRun run = runPicture(
            pcWith(c.adapter), withRunLengthData(pattern(c.width, c.height, c.depth), data));
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(run.waited);
        const auto blank = [](auto begin, auto end) {
            return std::all_of(begin, end, [](uint8_t b) { return b == 0; });
        };
        // Mode 13h's pixels are the window's bytes; the 16-colour modes' are in the planes.
        if (c.depth == 8) {
            EXPECT_TRUE(blank(run.memoryAtWait.begin(), run.memoryAtWait.begin() + 0x10000))
                << "a run of count 0 drew something";
        }
        if (c.depth != 8) {
            EXPECT_FALSE(run.planes[0].empty()) << "the planes were not looked at";
        }
        for (const std::vector<uint8_t>& plane : run.planes)
            EXPECT_TRUE(blank(plane.begin(), plane.end())) << "a run of count 0 drew something";
    }
}

TEST(PictureDisplay, AKeyAlreadyWaitingEndsTheWaitAtOnce) {
    const std::vector<uint8_t> image = loadImageOf(pattern(320, 200, 8));
    const PictureRun run = runPicture(pcWith(Adapter::VgaColour), image, Key::AlreadyWaiting);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_FALSE(run.waited);
    EXPECT_EQ(run.modeAtEnd, 3);
}

// The data offset of the header is set from where the code ends, whatever the file holds.
TEST(PictureDisplay, TheDataOffsetIsSetAtStartUp) {
    const IndexedPicture picture = pattern(320, 200, 8);
    std::vector<uint8_t> image = loadImageOf(picture);
    putWord(image, picshow::layout::dataOffset, 0x1234);
    const PictureRun run = runPicture(pcWith(Adapter::VgaColour), image);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.memoryAtWait[at(0xA000, 12345)], picture.pixels[12345]);
}

// Longer or shorter display code (a DOS build's) moves the stack and the data; the virtual
// PC's display code finds the data behind the stack all the same.
TEST(PictureDisplay, FindsTheDataWhereverTheCodeEnds) {
    const IndexedPicture picture = pattern(320, 200, 8);
    for (const size_t codeBytes : {size_t{1}, size_t{1489}, size_t{2446}, size_t{20000}}) {
        SCOPED_TRACE(codeBytes);
        const std::vector<uint8_t> image = loadImageOf(picture, true, codeBytes);
        const PictureRun run =
            runPicture(pcWith(Adapter::VgaColour), image, Key::AfterTheWait, codeBytes);
        EXPECT_EQ(run.exitCode, 0);
        ASSERT_EQ(run.memoryAtWait.size(), 0x20000u);
        EXPECT_TRUE(std::equal(picture.pixels.begin(), picture.pixels.end(),
                               run.memoryAtWait.begin() + at(0xA000, 0)));
    }
}

}  // namespace
