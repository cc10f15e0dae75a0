// The picture program's display code (picshow/display.cpp) on the virtual PC, as
// tests/picshow/picture_run.cpp runs it, with load images of any header values: a depth of 0,
// negative or above 8, a height of 0 or beyond the screen, widths and line lengths beyond it,
// any encoding word, data shorter than the header says. The fuzzer's bytes: the display
// adapter; the time the program starts, in 16 us; the header's width, height, bytes a line,
// depth and encoding; then the picture data.
//
// What must hold, whatever the header says:
// - the program ends with 1 where it finds no graphics card and with 2 where the card cannot
//   show the depth, without a mode set; else it waits for its key in the mode the adapter and
//   the depth call for, and ends with 0 in text mode;
// - at the key wait the display memory (the four planes in the 16-colour modes) holds what the
//   mode set left, with each drawn line's bytes in place: lines and bytes past the screen's end
//   are never written, nor is anything outside the screen's lines;
// - no byte of the PC's memory outside the display memory changes, but for the BIOS data area
//   and the display code's working storage in its own load image;
// - when the data holds every line it shows, what shows is the data decoded by a decoder
//   written anew from the format's description (picpack/run_length.h); had the display read
//   past its load image, the guard of FFh bytes (runs of 63) that follows the image would show.
// A header's lines are cut to some 256 KB of plane lines, so that a run takes milliseconds.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "headless/headless_host.h"
#include "machine/core/bios_data_area.h"
#include "machine/core/machine.h"
#include "machine/dos/program_loader.h"
#include "machine/video/planar_memory.h"
#include "machine/video/video_adapter.h"
#include "picshow/display.h"
#include "picshow/image_layout.h"
#include "tests/fuzz/fuzz_check.h"
#include "tools/picpack/dos_executable.h"
#include "tools/picpack/load_image.h"
#include "tools/picpack/packer.h"

namespace {

namespace layout = picshow::layout;
using machine::Adapter;
using machine::PlanarMemory;

constexpr uint32_t videoStart = 0xA0000, videoBytes = 0x20000;
constexpr uint32_t conventionalEnd = 0xA0000;
constexpr uint8_t guard = 0xFF;
constexpr uint32_t guardBytes = 0x10000;

// The display memory as the program left it at its key wait.
struct Screen {
    std::vector<uint8_t> memory;                 // A0000h to BFFFFh
    std::array<std::vector<uint8_t>, 4> planes;  // in the 16-colour modes
    bool planar = false;
};

// Notes the display memory when the program first waits for its key, and presses the key.
class KeyWaitHost : public machine::HeadlessHost {
  public:
    bool waited = false;
    uint8_t modeAtWait = 0;
    Screen screen;

    void waitForKey(machine::FrontPanel& panel) override {
        machine::Machine& m = machine::Machine::current();
        if (!waited) {
            waited = true;
            modeAtWait = m.peek8(machine::bda::videoMode);
            screen.memory.assign(m.linear(videoStart), m.linear(videoStart) + videoBytes);
            const PlanarMemory& planes = m.videoAdapter().planes();
            screen.planar = planes.active();
            for (int p = 0; p < 4; ++p) {
                if (screen.planar)
                    screen.planes[p].assign(planes.plane(p),
                                            planes.plane(p) + PlanarMemory::planeBytes);
                else
                    screen.planes[p].clear();
            }
            script().key(10, ' ', 0x39);
        }
        HeadlessHost::waitForKey(panel);
    }
};

// The display adapters by the fuzzer's byte: the VGA, which has most modes, most often; the
// Hercules card, whose runs take longest (its PC made anew, two retraces waited for), in one
// value of 32. The monochrome adapter and the EGA on a monochrome display are left to
// tests/picshow: the program tells them by the Hercules card's retrace that they lack, which
// takes two timer ticks of polling, a thousand runs' time, and ends before the header is read.
Adapter adapterOf(uint8_t choice) {
    static constexpr Adapter adapters[16] = {
        Adapter::VgaColour, Adapter::VgaColour, Adapter::VgaColour, Adapter::VgaColour,
        Adapter::VgaColour, Adapter::VgaColour, Adapter::VgaColour, Adapter::VgaColour,
        Adapter::EgaColour, Adapter::EgaColour, Adapter::EgaColour, Adapter::Cga,
        Adapter::Cga,       Adapter::Mcga,      Adapter::VgaColour, Adapter::None,
    };
    return choice % 32 == 14 ? Adapter::Hercules : adapters[choice % 16];
}

// What the program makes of each adapter (its detection, as tests/picshow records it).
enum class Found { None, Cga, Ega, Vga, Hercules };
Found foundOn(Adapter a) {
    switch (a) {
        case Adapter::VgaColour:
            return Found::Vga;
        case Adapter::EgaColour:
            return Found::Ega;
        case Adapter::Cga:
        case Adapter::Mcga:  // no adapter ROM: taken for a CGA
            return Found::Cga;
        case Adapter::Hercules:
            return Found::Hercules;
        default:
            return Found::None;
    }
}

// A graphics mode as the format's description gives it: its lines lie in `banks` banks 2000h
// apart, taking the lines in turn.
struct Mode {
    uint8_t biosMode;  // as the BIOS data area has it at the key wait
    uint32_t segment;
    uint16_t lines, bytesPerLine, banks;
    bool planar;
};
constexpr Mode cga06{0x06, 0xB800, 200, 80, 2, false};
constexpr Mode ega10{0x10, 0xA000, 350, 80, 1, true};
constexpr Mode vga12{0x12, 0xA000, 480, 80, 1, true};
constexpr Mode vga13{0x13, 0xA000, 200, 320, 1, false};
constexpr Mode hercules{0x07, 0xB000, 348, 90, 4, false};  // no BIOS mode: 7 stays

const Mode* modeFor(Found found, int16_t depth) {
    if (depth < 1)
        return nullptr;
    switch (found) {
        case Found::Cga:
            return depth == 1 ? &cga06 : nullptr;
        case Found::Ega:
            return depth <= 4 ? &ega10 : nullptr;
        case Found::Vga:
            return depth <= 4 ? &vga12 : &vga13;
        case Found::Hercules:
            return depth == 1 ? &hercules : nullptr;
        default:
            return nullptr;
    }
}

struct Header {
    uint16_t width, height, bytesPerLine, depth, encoding;
};

// The bytes of each drawn line as the format's description says the display code writes them:
// per screen line, per plane (one at depths 1 and 5 and up), the first bytes of the plane line
// that the screen has room for. `complete` when every byte read lay within the data: else the
// places written are known, not what is written there.
struct Drawing {
    struct Line {
        uint32_t offset;  // in the mode's segment
        int plane;        // -1: not one plane but the memory (or every plane, at depth 1)
        std::vector<uint8_t> bytes;
    };
    std::vector<Line> lines;
    bool complete = true;
};

Drawing modelDrawing(const Header& h, const Mode& mode, std::span<const uint8_t> data) {
    Drawing d;
    const auto depth = static_cast<int16_t>(h.depth);
    const bool planar = depth >= 2 && depth <= 4;
    const size_t lineLength = planar ? (h.width + 7u) / 8 : h.bytesPerLine;
    const size_t copy = std::min<size_t>(lineLength, mode.bytesPerLine);
    const bool coded = h.encoding == layout::runLengthEncoded;
    size_t at = 0;
    const auto next = [&]() -> uint8_t {
        if (at >= data.size()) {
            d.complete = false;
            ++at;
            return guard;
        }
        return data[at++];
    };
    const int lines = std::min<int>(mode.lines, h.height);
    for (int y = 0; y < lines; ++y) {
        const uint32_t offset = (y / mode.banks) * mode.bytesPerLine + (y % mode.banks) * 0x2000u;
        const size_t lineStart = at;
        for (int plane = 0; plane < (planar ? depth : 1); ++plane) {
            std::vector<uint8_t> bytes;
            if (coded) {
                for (size_t filled = 0; filled < lineLength;) {
                    uint8_t value = next();
                    size_t count = 1;
                    if (value >= 0xC0) {
                        count = value & 0x3F;
                        value = next();
                    }
                    for (; count > 0 && filled < lineLength; --count, ++filled) {
                        if (filled < copy)
                            bytes.push_back(value);
                    }
                }
            } else {
                // A raw line is copied as far as the screen goes; the rest is passed over.
                for (size_t i = 0; i < copy; ++i)
                    bytes.push_back(next());
                at += lineLength - copy;
            }
            d.lines.push_back({offset, planar ? plane : -1, std::move(bytes)});
        }
        // The display code reads a line within one 64 KB segment; past that the model does not
        // follow it (no line of the fuzzer's data comes near).
        if (at - lineStart > 0xFFF0)
            d.complete = false;
    }
    return d;
}

struct Bench {
    KeyWaitHost host;
    machine::Machine pc;
    // The PC's memory as it must stay outside what the program may change: as the last run
    // left it, with the loader's prefix, image and guard of this run.
    std::vector<uint8_t> memory;
    // The display memory in text mode as the PC started, put back before each run: a run that
    // ends with a message leaves it on the text page, which a graphics mode does not clear.
    std::vector<uint8_t> textScreen;

    explicit Bench(Adapter adapter)
        : pc(configFor(adapter), host),
          textScreen(pc.linear(videoStart), pc.linear(videoStart) + videoBytes) {}

    static machine::MachineConfig configFor(Adapter adapter) {
        machine::MachineConfig c;
        c.adapter = adapter;
        c.virtualClock = true;
        c.startMode = machine::isMonochrome(adapter) ? 7 : 3;
        return c;
    }
};

// One PC per adapter serves every run, but for the Hercules card, whose probe watches the
// retrace against the timer: its PC is new for each run, so that the run's start time (from
// the fuzzer's bytes) alone decides where the probe starts in the frame and the tick.
Bench& benchFor(Adapter adapter) {
    static std::map<Adapter, std::unique_ptr<Bench>> benches;
    std::unique_ptr<Bench>& b = benches[adapter];
    if (!b || adapter == Adapter::Hercules)
        b = std::make_unique<Bench>(adapter);
    return *b;
}

std::vector<uint8_t> loadImageOf(const Header& h, std::string_view data) {
    static const std::vector<uint8_t> frame = [] {
        picpack::IndexedPicture p;
        p.width = p.height = 1;
        p.pixels = {0};
        for (size_t i = 0; i < 256; ++i)
            p.palette[i] = {static_cast<uint8_t>(i * 3), static_cast<uint8_t>(i * 5),
                            static_cast<uint8_t>(i * 7)};
        std::vector<uint8_t> image = picpack::packPicture(p, {}).image;
        image.resize(layout::dataOffsetFor(layout::shippedCodeEnd));
        return image;
    }();
    std::vector<uint8_t> image = frame;
    const auto put = [&](uint16_t at, uint16_t value) {
        image[at] = static_cast<uint8_t>(value);
        image[at + 1u] = static_cast<uint8_t>(value >> 8);
    };
    put(layout::pictureWidth, h.width);
    put(layout::pictureHeight, h.height);
    put(layout::bytesPerLine, h.bytesPerLine);
    put(layout::colourDepth, h.depth);
    put(layout::dataEncoding, h.encoding);
    image.insert(image.end(), data.begin(), data.end());
    return image;
}

struct Run {
    int exitCode = -1;
    uint16_t imageSegment = 0;
};

Run run(Bench& b, const std::vector<uint8_t>& image, uint64_t startUs) {
    Run r;
    b.host.waited = false;
    const uint16_t stack = picpack::placementFor(picpack::shippedCodeBytes).stackStart;
    const auto loaded = machine::loadExecutable(b.pc, picpack::dosExecutable(image, stack));
    if (!loaded)
        fuzz::fail("the picture program did not load");
    const machine::LoadedProgram* program = &*loaded;
    r.imageSegment = program->imageSegment;
    const uint32_t prefix = machine::linearAddress(program->prefixSegment, 0);
    const uint32_t imageEnd = machine::linearAddress(r.imageSegment, 0) + program->imageBytes;
    const uint32_t guardEnd = std::min(imageEnd + guardBytes, conventionalEnd);
    std::memset(b.pc.linear(imageEnd), guard, guardEnd - imageEnd);
    std::memcpy(b.pc.linear(videoStart), b.textScreen.data(), videoBytes);
    if (b.memory.empty())
        b.memory.assign(b.pc.memory(), b.pc.memory() + machine::Machine::memorySize);
    std::memcpy(b.memory.data() + prefix, b.pc.memory() + prefix, guardEnd - prefix);
    b.pc.delay(startUs);
    r.exitCode = b.pc.run([] { picshow::showPicture(); });
    return r;
}

// The PC's memory that the program may change: the BIOS data area, the display code's working
// storage and data offset in its image, and the display memory. The rest must stay as the
// loader left it.
struct Region {
    uint32_t from, to;
};

std::vector<Region> fixedRegions(uint32_t image) {
    return {{0, 0x400},
            {0x500, image + layout::dataOffset},
            {image + layout::dataOffset + 2, image + layout::adapterCode},
            {image + layout::codeStart, videoStart},
            {videoStart + videoBytes, machine::Machine::memorySize}};
}

void checkMemoryOutsideTheDisplay(Bench& b, const Run& r) {
    const uint8_t* now = b.pc.memory();
    for (const Region& region : fixedRegions(machine::linearAddress(r.imageSegment, 0))) {
        if (std::memcmp(now + region.from, b.memory.data() + region.from,
                        region.to - region.from) == 0)
            continue;
        for (uint32_t a = region.from; a < region.to; ++a) {
            if (now[a] != b.memory[a])
                fuzz::fail("the display code changed %05X from %02X to %02X", a, b.memory[a],
                           now[a]);
        }
    }
}

// Where in the display memory (the window, or a plane) a mode's byte lies.
uint8_t& cell(Screen& s, const Mode& mode, int plane, uint32_t offset) {
    if (mode.planar)
        return s.planes[plane][offset & 0xFFFF];
    return s.memory[(mode.segment << 4) + (offset & 0xFFFF) - videoStart];
}

// The display memory the drawing leaves: the blank mode's, with the drawing's bytes where it
// writes (or, where the data ran out, whatever it wrote there).
Screen expectedScreen(Screen expected, const Screen& got, const Mode& mode, const Drawing& d) {
    Screen shown = got;
    for (const Drawing::Line& line : d.lines) {
        for (int p = 0; p < (mode.planar ? 4 : 1); ++p) {
            if (line.plane >= 0 && line.plane != p)
                continue;
            for (uint32_t i = 0; i < line.bytes.size(); ++i) {
                cell(expected, mode, p, line.offset + i) =
                    d.complete ? line.bytes[i] : cell(shown, mode, p, line.offset + i);
            }
        }
    }
    return expected;
}

void checkScreen(const Screen& got, const Screen& expected, const Mode& mode) {
    const auto compare = [](const uint8_t* a, const uint8_t* b, size_t from, size_t to,
                            const char* what) {
        if (std::memcmp(a + from, b + from, to - from) == 0)
            return;
        for (size_t i = from; i < to; ++i) {
            if (a[i] != b[i])
                fuzz::fail("%s byte %05zX is %02X, not %02X", what, i, a[i], b[i]);
        }
    };
    if (mode.planar) {
        for (int p = 0; p < 4; ++p)
            compare(got.planes[p].data(), expected.planes[p].data(), 0, PlanarMemory::planeBytes,
                    "plane");
        // The window at A000h shows a plane; the memory beyond it must stay.
        compare(got.memory.data(), expected.memory.data(), 0x10000, videoBytes, "display memory");
    } else {
        compare(got.memory.data(), expected.memory.data(), 0, videoBytes, "display memory");
    }
}

Header headerOf(fuzz::Bytes& in) {
    Header h{};
    h.width = in.word();
    h.height = in.word();
    h.bytesPerLine = in.word();
    h.depth = in.word();
    h.encoding = in.word();
    return h;
}

// A drawing costs its lines times its plane lines' length; beyond a few hundred thousand bytes
// a run takes seconds and tells no more than a shorter one, so the lines are cut to fit.
Header withinCost(Header h, const Mode& mode) {
    constexpr uint32_t budget = 1 << 18;
    const auto depth = static_cast<int16_t>(h.depth);
    const bool planar = depth >= 2 && depth <= 4;
    const uint32_t planeLine = std::max<uint32_t>(1, planar ? (h.width + 7u) / 8 : h.bytesPerLine);
    const uint32_t perLine = planeLine * (planar ? static_cast<uint32_t>(depth) : 1u);
    const uint32_t lines = std::min<uint32_t>(h.height, mode.lines);
    if (lines * perLine > budget)
        h.height = static_cast<uint16_t>(std::max<uint32_t>(1, budget / perLine));
    return h;
}

// The display memory at the key wait of a picture of no lines, per adapter and mode: what the
// mode set leaves. From a PC of its own, so that the runs of the fuzzer do not depend on it.
const Screen& blankScreen(Adapter adapter, const Mode& mode, uint16_t depth) {
    static std::map<std::pair<Adapter, uint8_t>, Screen> screens;
    const auto key = std::make_pair(adapter, mode.biosMode);
    if (const auto it = screens.find(key); it != screens.end())
        return it->second;
    Bench b(adapter);
    const Header none{1, 0, 1, depth, 0};
    // Twice: the first run leaves the PC as every later run finds it.
    for (int i = 0; i < 2; ++i)
        run(b, loadImageOf(none, {}), 0);
    return screens[key] = b.host.screen;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Bytes in(data, size);
    const Adapter adapter = adapterOf(in.byte());
    const uint64_t startUs = in.word() * 16u;
    Header h = headerOf(in);
    const std::string_view pictureData = in.rest();
    const Found found = foundOn(adapter);
    const Mode* mode = modeFor(found, static_cast<int16_t>(h.depth));
    if (mode != nullptr)
        h = withinCost(h, *mode);
    const Screen* blank = mode != nullptr ? &blankScreen(adapter, *mode, h.depth) : nullptr;

    Bench& b = benchFor(adapter);
    const std::vector<uint8_t> image = loadImageOf(h, pictureData);
    const Run r = run(b, image, startUs);
    checkMemoryOutsideTheDisplay(b, r);
    if (found == Found::None || mode == nullptr) {
        const int expected = found == Found::None ? 1 : 2;
        if (r.exitCode != expected || b.host.waited)
            fuzz::fail("exit code %d (expected %d) from a PC it cannot show on", r.exitCode,
                       expected);
        return 0;
    }
    if (r.exitCode != 0 || !b.host.waited)
        fuzz::fail("exit code %d, %s", r.exitCode, b.host.waited ? "waited" : "never waited");
    if (b.host.modeAtWait != mode->biosMode)
        fuzz::fail("mode %02X at the key wait, not %02X", b.host.modeAtWait, mode->biosMode);
    const auto* bytes = reinterpret_cast<const uint8_t*>(pictureData.data());
    const Drawing drawing =
        modelDrawing(h, *mode, std::span<const uint8_t>(bytes, pictureData.size()));
    checkScreen(b.host.screen, expectedScreen(*blank, b.host.screen, *mode, drawing), *mode);
    return 0;
}
