#include "runtime/program.h"

#include "runtime/console.h"
#include "runtime/heap.h"
#include "runtime/runtime_handlers.h"
#include "runtime/system.h"
#include "runtime/text_file.h"

namespace rt {

void runtimeStart() {
    heapReset(memoryLimit());
    consoleStart();
    installRuntimeHandlers();
    setIoChecks(true);
    (void)ioResult();  // nothing left over from a program that ran before on this process
}

}  // namespace rt
