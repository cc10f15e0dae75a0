#pragma once
#include <string>

namespace machine {

class Machine;

// What the program sent to the printer device (LPT1, PRN) while the machine's configuration
// names no printer file; empty when it does.
const std::string& printerOutput(Machine& m);

}  // namespace machine
