#pragma once

namespace rt {

// What the run-time does before the program's own code: the heap from the machine's memory
// limit, the console start-up, the error handlers. Each program calls it first.
void runtimeStart();

}  // namespace rt
