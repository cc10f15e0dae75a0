// docview's own code on a PC whose heap holds BYTES only, in the terminal it is started in, for
// the check of every way out (ways_out.sh): a toolkit error, such as a window that finds no
// memory, ends the program through the run-time, and the terminal must come back from there
// too. No user-facing option sets the heap's size; this program is the tests' way to it.
#include <cstdint>
#include <cstdlib>

#include "frontend/terminal_host.h"
#include "machine/core/config.h"
#include "machine/core/machine.h"
#include "viewer/docview.h"

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    machine::MachineConfig pc;
    pc.mouse = machine::MouseKind::ThreeButtons;
    pc.printer.target = "LPT1.PRN";
    pc.memoryLimit = static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10));
    frontend::TerminalHost host;
    machine::Machine machine(pc, host);
    return machine.run([] { viewer::runDocview(); });
}
