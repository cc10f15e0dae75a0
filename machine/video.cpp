#include "machine/machine.h"

namespace machine {

// The video BIOS (10h), the adapters' ports and memory. Not built yet.
void installVideo(Machine& m) { (void)m; }

}  // namespace machine
