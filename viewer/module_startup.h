#pragma once

namespace viewer {

// Opens the printer device, then makes the toolkit's global objects, each module after the
// ones it uses (the run-time's console is started before).
void startModules();

}  // namespace viewer
