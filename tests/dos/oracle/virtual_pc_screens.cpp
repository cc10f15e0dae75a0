// virtual_pc_screens FOLDER VIEW.bin CLOSING.bin YYYY-MM-DDTHH:MM:SS
// virtual_pc_screens --elapsed FOLDER
//
// docview on the headless virtual PC with the keys the cell oracle gives DOCVIEW.EXE in DOSBox:
// two PgDn typed once the view stands, then Esc and a space, in FOLDER as
// its current directory, its clock started at the time given (DOSBox's, read from the host's).
// Writes the text page as TEXTDUMP.COM does (character and attribute, row after row): VIEW.bin
// at the view after the two PgDn, CLOSING.bin as the program ends (the closing screen and
// the credit line). Prints how bit 7 showed in each ("view blinking 0", "closing blinking 1").
// With --elapsed: docview in FOLDER with Enter typed ahead, and the milliseconds of virtual
// time from its start to its end printed, what its fades and waits take (the oracle times
// DOCVIEW.EXE's run of the same against it).
// Exit code 0, 1 when docview did not end with 0 or a screen was not taken, 2 for a wrong
// command line.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "headless/headless_host.h"
#include "machine/core/machine.h"
#include "viewer/docview.h"

namespace {

constexpr uint64_t viewAtMs = 5000;  // the fade (1.6 s), the load and the PgDn are over

struct Screen {
    std::string path;
    bool taken = false;
    bool blinking = false;
};

void take(machine::FrontPanel& panel, Screen& screen) {
    std::vector<uint8_t> page;
    panel.readTextPage(page);
    std::ofstream(screen.path, std::ios::binary)
        .write(reinterpret_cast<const char*>(page.data()),
               static_cast<std::streamsize>(page.size()));
    screen.taken = true;
    screen.blinking = panel.display().blinking;
}

class OracleHost : public machine::HeadlessHost {
  public:
    OracleHost(std::string view, std::string closing)
        : view_{std::move(view)}, closing_{std::move(closing)} {}

    void idle(machine::FrontPanel& panel) override {
        if (!view_.taken && panel.elapsedUs() >= viewAtMs * 1000)
            take(panel, view_);
        HeadlessHost::idle(panel);
    }
    void programEnded(machine::FrontPanel& panel, int exitCode) override {
        take(panel, closing_);
        HeadlessHost::programEnded(panel, exitCode);
    }

    Screen view_, closing_;
};

bool readStart(const char* text, machine::DateTime& start) {
    unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char end = 0;
    if (std::sscanf(text, "%u-%u-%uT%u:%u:%u%c", &year, &month, &day, &hour, &minute, &second,
                    &end) != 6 ||
        year < 1980 || year > 2099 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 ||
        minute > 59 || second > 59)
        return false;
    start.year = static_cast<uint16_t>(year);
    start.month = static_cast<uint8_t>(month);
    start.day = static_cast<uint8_t>(day);
    start.hour = static_cast<uint8_t>(hour);
    start.minute = static_cast<uint8_t>(minute);
    start.second = static_cast<uint8_t>(second);
    return true;
}

// docview's run on the machine; a wait for input after the script ran out fails it.
int runToTheEnd(machine::Machine& m) {
    try {
        return m.run([] { viewer::runDocview(); });
    } catch (const machine::InputEnded&) {
        std::fprintf(stderr,
                     "virtual_pc_screens: docview waited for a key after its script's last\n");
        return -1;
    }
}

int elapsed(const char* folder) {
    machine::MachineConfig pc;
    pc.virtualClock = true;
    pc.mouse = machine::MouseKind::ThreeButtons;
    pc.currentDirectory = folder;
    machine::HeadlessHost host;
    host.script().keyAt(0, 0x0D, 0x1C);
    machine::Machine m(pc, host);
    const int code = runToTheEnd(m);
    if (code != 0) {
        std::fprintf(stderr, "virtual_pc_screens: docview ended with %d\n", code);
        return 1;
    }
    std::printf("%llu\n", static_cast<unsigned long long>(m.panel().elapsedUs() / 1000));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--elapsed")
        return elapsed(argv[2]);
    machine::MachineConfig pc;
    if (argc != 5 || !readStart(argv[4], pc.start)) {
        std::fprintf(stderr,
                     "usage: virtual_pc_screens FOLDER VIEW.bin CLOSING.bin YYYY-MM-DDTHH:MM:SS\n"
                     "       virtual_pc_screens --elapsed FOLDER\n");
        return 2;
    }
    pc.virtualClock = true;
    pc.mouse = machine::MouseKind::ThreeButtons;  // DOSBox's driver shows its pointer too
    pc.currentDirectory = argv[1];
    OracleHost host(argv[2], argv[3]);
    host.script()
        .keyAt(viewAtMs - 1000, 0, 0x51)  // PgDn, PgDn once the view stands, 100 ms apart
        .keyAt(viewAtMs - 900, 0, 0x51)
        .keyAt(viewAtMs + 500, 0x1B, 0x01)  // Esc
        .keyAt(viewAtMs + 600, ' ', 0x39);  // typed ahead of the closing screen
    machine::Machine m(pc, host);
    const int code = runToTheEnd(m);
    if (code != 0 || !host.view_.taken || !host.closing_.taken) {
        std::fprintf(stderr, "virtual_pc_screens: docview ended with %d, the view %s taken\n", code,
                     host.view_.taken ? "was" : "was not");
        return 1;
    }
    std::printf("view blinking %d\nclosing blinking %d\n", host.view_.blinking ? 1 : 0,
                host.closing_.blinking ? 1 : 0);
    return 0;
}
