#include "tests/picshow/picture_run.h"

#include <gtest/gtest.h>

#include <cstring>

#include "headless/headless_host.h"
#include "machine/core/bios_data_area.h"
#include "machine/core/machine.h"
#include "machine/dos/program_loader.h"
#include "machine/video/video_adapter.h"
#include "picshow/display.h"
#include "picshow/image_layout.h"
#include "tools/picpack/dos_executable.h"
#include "tools/picpack/load_image.h"
#include "tools/picpack/packer.h"

namespace testing_support {

namespace {

constexpr uint32_t memoryBytes = 0x20000;

std::vector<uint8_t> displayMemory(machine::Machine& m) {
    const uint8_t* p = m.linear(memoryBase);
    return {p, p + memoryBytes};
}

// Notes what the display shows when the program first waits for its key.
class KeyWaitHost : public machine::HeadlessHost {
  public:
    explicit KeyWaitHost(PictureRun& run) : run_(run) {}

    void waitForKey(machine::FrontPanel& panel) override {
        machine::Machine& m = machine::Machine::current();
        if (!run_.waited) {
            run_.waited = true;
            run_.modeAtWait = m.peek8(machine::bda::videoMode);
            machine::readGraphicsPicture(m, run_.shown);
            run_.memoryAtWait = displayMemory(m);
            const machine::PlanarMemory& planes = m.videoAdapter().planes();
            if (planes.active()) {
                for (int p = 0; p < 4; ++p)
                    run_.planes[p].assign(planes.plane(p),
                                          planes.plane(p) + machine::PlanarMemory::planeBytes);
            }
            run_.interruptsOnAtWait = m.interruptFlag();
            run_.crtcAtWait = m.videoAdapter().registers().crtc;
            script().key(10, ' ', 0x39);
        }
        HeadlessHost::waitForKey(panel);
    }

  private:
    PictureRun& run_;
};

std::string firstRowOf(machine::Machine& m, bool monochrome) {
    const uint16_t segment = monochrome ? 0xB000 : 0xB800;
    std::string row;
    for (uint16_t x = 0; x < 80; ++x)
        row += static_cast<char>(
            m.peek8(machine::linearAddress(segment, static_cast<uint16_t>(x * 2))));
    return row.substr(0, row.find_last_not_of(" \0", std::string::npos, 2) + 1);
}

}  // namespace

std::vector<uint8_t> loadImageOf(const picpack::IndexedPicture& picture, bool runLength,
                                 size_t codeBytes) {
    picpack::PackOptions options;
    options.code.assign(codeBytes, 0x90);
    options.encoding = runLength ? picpack::Encoding::runLength : picpack::Encoding::raw;
    return picpack::packPicture(picture, options).image;
}

PictureRun runPicture(const machine::MachineConfig& config, std::span<const uint8_t> loadImage,
                      Key key, size_t codeBytes,
                      const std::function<void(machine::Machine&)>& before) {
    PictureRun run;
    KeyWaitHost host(run);
    machine::MachineConfig pc = config;
    pc.virtualClock = true;
    pc.startMode = machine::isMonochrome(pc.adapter) ? 7 : 3;
    machine::Machine m(pc, host);
    const uint16_t stackStart = picpack::placementFor(codeBytes).stackStart;
    const auto loaded = machine::loadExecutable(m, picpack::dosExecutable(loadImage, stackStart));
    if (!loaded) {
        ADD_FAILURE() << "the program did not load: " << loaded.error().reason;
        return run;
    }
    const uint16_t image = loaded->imageSegment;
    if (key == Key::AlreadyWaiting)
        m.keyboard().push({' ', 0x39, 0});  // in the buffer before the program starts
    if (before)
        before(m);
    run.exitCode = m.run([] { picshow::showPicture(); });
    run.memoryAtEnd = displayMemory(m);
    run.modeAtEnd = m.peek8(machine::bda::videoMode);
    run.crtcAtEnd = m.videoAdapter().registers().crtc;
    run.adapterCode = m.peek16(machine::linearAddress(image, picshow::layout::adapterCode));
    run.firstRow = firstRowOf(m, run.modeAtEnd == 7);
    run.elapsedUs = m.clock().elapsedUs();
    run.console = host.console();
    return run;
}

}  // namespace testing_support
