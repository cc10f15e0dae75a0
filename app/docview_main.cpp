// docview on the virtual PC, shown in this terminal.
#include <cstdio>
#include <exception>

#include "frontend/terminal_host.h"
#include "machine/config.h"
#include "machine/dos_prompt.h"
#include "machine/machine.h"
#include "viewer/docview.h"

int main() {
    // The PC docview was made for: VGA colour, text mode 3 with 25 rows, a three-button mouse,
    // the real clock; DOS's current directory is the process's.
    machine::MachineConfig config;
    config.mouse = machine::MouseKind::ThreeButtons;

    frontend::TerminalHost host;
    try {
        machine::Machine pc(config, &host);
        machine::showCommandLine(pc, "docview");
        return pc.run([] { viewer::runDocview(); });
    } catch (const machine::InputExhausted& e) {
        host.restore();
        std::fprintf(stderr, "\r\ndocview: %s\n", e.what);
    } catch (const std::exception& e) {
        host.restore();
        std::fprintf(stderr, "\r\ndocview: %s\n", e.what());
    }
    return 1;
}
