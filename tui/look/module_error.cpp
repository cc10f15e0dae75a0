#include "tui/look/module_error.h"

#include <cstdint>

#include "runtime/console.h"
#include "runtime/system.h"

namespace tui {

namespace {
constexpr uint8_t failureExitCode = 1;
}  // namespace

void reportModuleError(const char* prefix, const char* message) {
    rt::write(prefix);
    rt::writeLn(message);
    rt::halt(failureExitCode);
}

}  // namespace tui
