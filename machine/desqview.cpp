#include "machine/machine.h"

namespace machine {

// The DESQview check. Not built yet.
void installDesqview(Machine& m) { (void)m; }

}  // namespace machine
