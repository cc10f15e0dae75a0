#include "machine/dos/critical_error.h"

#include "machine/core/machine.h"

namespace machine {

CriticalAnswer raiseWriteError(Machine& m, uint8_t driverError, DeviceHeaderAddress header) {
    using namespace critical_flags;
    Registers r;
    r.setAh(characterDevice | ignoreAllowed | retryAllowed | failAllowed | writing);
    r.di = driverError;
    r.bp = header.segment;
    r.si = header.offset;
    m.interrupt(0x24, r);
    switch (r.al()) {
        case 0:
            return CriticalAnswer::Ignore;
        case 1:
            return CriticalAnswer::Retry;
        case 2:
            m.exitProgram(abortExitCode(driverError));
        default:
            return CriticalAnswer::Fail;  // what DOS makes of an answer it does not know
    }
}

}  // namespace machine
