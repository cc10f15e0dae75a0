// The frames the web page must show, as the headless machine makes them with the page's own
// drawing: docview's view once it has faded in, after PgDn, after Down, its last screen (the
// closing screen and the credit line), picshow's shipped picture, and the picture of the
// picture program PROGRAM.EXE when one is given. Each goes into DIR as raw RGBA (NAME.rgba) with
// its size in NAME.size, for the browser test to compare with the canvas pixel for pixel.
//
//   web_reference_frames DIR [PROGRAM.EXE]
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "frontend/frame.h"
#include "headless/headless_host.h"
#include "machine/core/machine.h"
#include "machine/dos/program_loader.h"
#include "picshow/display.h"
#include "picshow_program.h"
#include "viewer/docview.h"
#include "web/image/screen_image.h"

namespace {

std::string folder;

void write(const std::string& name, const webimage::Image& image) {
    std::ofstream(folder + "/" + name + ".rgba", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.rgba.data()),
               static_cast<std::streamsize>(image.rgba.size()));
    std::ofstream(folder + "/" + name + ".size") << image.width << " " << image.height << "\n";
}

// Takes what the display shows the first time the program waits past each of the given times.
class CapturingHost : public machine::HeadlessHost {
  public:
    struct Shot {
        uint64_t atMs;
        std::string name;
        bool taken = false;
    };
    // The last screen goes in as `endName` where one is given.
    explicit CapturingHost(std::vector<Shot> shots, std::string endName = {})
        : shots_(std::move(shots)), endName_(std::move(endName)) {}

    void idle(machine::FrontPanel& panel) override {
        capture(panel);
        HeadlessHost::idle(panel);
    }
    void waitForKey(machine::FrontPanel& panel) override {
        capture(panel);
        HeadlessHost::waitForKey(panel);
    }
    void programEnded(machine::FrontPanel& panel, int exitCode) override {
        if (!endName_.empty()) {
            shots_.push_back({0, endName_});
            capture(panel);
        }
        HeadlessHost::programEnded(panel, exitCode);
    }

  private:
    void capture(machine::FrontPanel& panel) {
        for (Shot& shot : shots_) {
            if (shot.taken || panel.elapsedUs() < shot.atMs * 1000)
                continue;
            shot.taken = true;
            machine::GraphicsPicture picture;
            webimage::Image image;
            if (panel.readGraphics(picture)) {
                webimage::drawPicture(picture, image);
            } else {
                const frontend::Frame frame = frontend::captureFrame(panel);
                webimage::drawTextFrame(frame, true, true, image);
            }
            write(shot.name, image);
        }
    }
    std::vector<Shot> shots_;
    std::string endName_;
};

int referenceDocview() {
    CapturingHost host({{6000, "view"}, {7000, "pgdn"}, {8000, "down"}}, "end");
    machine::MachineConfig pc;
    pc.virtualClock = true;
    pc.mouse = machine::MouseKind::ThreeButtons;
    pc.currentDirectory = CREW_SOURCE_DIR "/doc";
    // F7 prints the document into DIR/LPT1.PRN, as the page's F7 does into the file it offers.
    pc.printer.target = folder + "/LPT1.PRN";
    host.script()
        .keyAt(6500, 0, 0x51)  // PgDn
        .keyAt(7500, 0, 0x50)  // Down
        .keyAt(8200, 0, 0x41)  // F7
        .keyAt(8500, 0, 0x44)  // F10
        .keyAt(12000, ' ', 0x39);
    machine::Machine m(pc, host);
    return m.run([] { viewer::runDocview(); });
}

int referencePicshow(const std::string& name, std::span<const uint8_t> program) {
    CapturingHost host({{0, name}});
    machine::MachineConfig pc;
    pc.virtualClock = true;
    host.script().keyAt(100, ' ', 0x39);
    machine::Machine m(pc, host);
    const auto loaded = machine::loadExecutable(m, program);
    if (!loaded)
        return 1;
    return m.run([] { picshow::showPicture(); });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: web_reference_frames DIR [PROGRAM.EXE]\n");
        return 2;
    }
    folder = argv[1];
    const int docview = referenceDocview();
    int picshow = referencePicshow(
        "picture", std::span<const uint8_t>(picshow::shippedProgram, picshow::shippedProgramSize));
    if (argc == 3) {
        std::ifstream in(argv[2], std::ios::binary);
        const std::vector<uint8_t> program((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
        picshow |= referencePicshow("program", program);
    }
    if (docview != 0 || picshow != 0) {
        std::fprintf(stderr, "web_reference_frames: docview ended with %d, picshow with %d\n",
                     docview, picshow);
        return 1;
    }
    return 0;
}
