// Runs the picture program's display code on a headless PC, from its start to its wait for the
// key, for pictures of each kind of mode it draws: the VGA's 256 colours (13h, a byte a pixel),
// the VGA's and the EGA's 16 colours (12h and 10h, four bit planes through the map mask). Every
// store into video memory goes through the machine's memory regions, so this is what they cost.
//
//   picture_decode_bench [RUNS]   prints key=value lines: the median milliseconds of each case
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "headless/headless_host.h"
#include "machine/core/machine.h"
#include "machine/dos/program_loader.h"
#include "picshow/display.h"
#include "tools/picpack/dos_executable.h"
#include "tools/picpack/load_image.h"
#include "tools/picpack/packer.h"

namespace {

using Clock = std::chrono::steady_clock;

// Notes when the program first waits for its key, and presses it.
class KeyWaitHost : public machine::HeadlessHost {
  public:
    Clock::time_point waitedAt{};
    bool waited = false;

    void waitForKey(machine::FrontPanel& panel) override {
        if (!waited) {
            waited = true;
            waitedAt = Clock::now();
            script().key(10, ' ', 0x39);
        }
        HeadlessHost::waitForKey(panel);
    }
};

// Bands of colour with noise in them, so that the run-length data holds both runs and single
// bytes, as a reduced photograph does.
picpack::IndexedPicture pictureOf(int width, int height, int depth) {
    picpack::IndexedPicture p;
    p.width = width;
    p.height = height;
    p.depth = depth;
    p.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    const int colours = 1 << depth;
    uint32_t state = 2463534242u;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            state ^= state << 13, state ^= state >> 17, state ^= state << 5;
            const int band = (x / 24 + y / 16) % colours;
            p.at(x, y) = static_cast<uint8_t>(state % 8 == 0 ? state % colours : band);
        }
    }
    for (int i = 0; i < colours; ++i)
        p.palette[i] = {static_cast<uint8_t>(i * 37), static_cast<uint8_t>(i * 91),
                        static_cast<uint8_t>(i * 53)};
    return p;
}

// Milliseconds from the program's start to its key wait.
double runOnce(machine::Adapter adapter, const std::vector<uint8_t>& executable) {
    KeyWaitHost host;
    machine::MachineConfig config;
    config.adapter = adapter;
    config.virtualClock = true;
    machine::Machine m(config, host);
    if (!machine::loadExecutable(m, executable)) {
        std::fprintf(stderr, "picture_decode_bench: the program did not load\n");
        std::exit(1);
    }
    const Clock::time_point start = Clock::now();
    m.run([] { picshow::showPicture(); });
    if (!host.waited) {
        std::fprintf(stderr, "picture_decode_bench: the program did not show its picture\n");
        std::exit(1);
    }
    return std::chrono::duration<double, std::milli>(host.waitedAt - start).count();
}

struct Case {
    const char* name;
    machine::Adapter adapter;
    int width, height, depth;
};

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const Case cases[] = {
        {"vga_256_colours_ms", machine::Adapter::VgaColour, 320, 200, 8},
        {"vga_16_colours_ms", machine::Adapter::VgaColour, 640, 480, 4},
        {"ega_16_colours_ms", machine::Adapter::EgaColour, 640, 350, 4},
    };
    for (const Case& c : cases) {
        picpack::PackOptions options;
        options.code.assign(picpack::shippedCodeBytes, 0x90);
        const std::vector<uint8_t> image =
            picpack::packPicture(pictureOf(c.width, c.height, c.depth), options).image;
        const std::vector<uint8_t> executable = picpack::dosExecutable(
            image, picpack::placementFor(picpack::shippedCodeBytes).stackStart);
        std::vector<double> ms;
        for (int i = 0; i < runs; ++i)
            ms.push_back(runOnce(c.adapter, executable));
        std::sort(ms.begin(), ms.end());
        std::printf("%s=%.2f\n", c.name, ms[ms.size() / 2]);
    }
    return 0;
}
