#include "machine/machine.h"

namespace machine {

// The equipment word (11h). Not built yet.
void installEquipment(Machine& m) { (void)m; }

}  // namespace machine
