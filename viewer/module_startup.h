#pragma once

namespace viewer {

// Makes the toolkit's global objects, each module after the ones it uses.
void startModules();

}  // namespace viewer
