#include "machine/machine.h"

namespace machine {

// The DOS file services. Not built yet.
void installDosFiles(Machine& m) { (void)m; }

}  // namespace machine
