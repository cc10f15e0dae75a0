#include "runtime/program.h"

#include "machine/core/machine.h"
#include "runtime/console.h"
#include "runtime/heap.h"
#include "runtime/runtime_handlers.h"
#include "runtime/text_file.h"

namespace rt {

void runtimeStart() {
    heapReset(machine::Machine::current().config().memoryLimit);
    consoleStart();
    installRuntimeHandlers();
    setIoChecks(true);
    (void)ioResult();  // nothing left over from a program that ran before on this process
}

}  // namespace rt
