#pragma once
#include "cpu/registers.h"

namespace machine {

class Machine;
using cpu::Registers;

// DOS's file services: handles on host files and on the character devices (CON, NUL, PRN,
// LPT1, AUX), the standard handles among them. DOS's one dispatcher of 21h hands them the
// functions it does not answer itself.
class DosFileServices {
  public:
    virtual ~DosFileServices() = default;
    // Answers a file function of 21h; false for a function that is not one.
    virtual bool service(Registers& r) = 0;
};

// The printer drivers' device headers and the file services, which the machine owns.
DosFileServices& makeDosFiles(Machine& m);

}  // namespace machine
