#include "machine/machine.h"

namespace machine {

// The mouse driver (33h). Not built yet.
void installMouseDriver(Machine& m) { (void)m; }

}  // namespace machine
