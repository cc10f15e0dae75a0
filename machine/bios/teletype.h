#pragma once
#include <cstdint>
#include <string_view>

namespace machine {

class Machine;

// Writes through the video BIOS's teletype (10h AH=0Eh) on the active page, as DOS does for
// the console: control characters act, the cursor moves on, the screen scrolls.
void teletype(Machine& m, uint8_t ch);
void teletype(Machine& m, std::string_view text);

// DOS's console output: through the teletype, and to the host as well.
void consoleOut(Machine& m, uint8_t ch);

}  // namespace machine
