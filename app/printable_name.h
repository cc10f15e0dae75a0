#pragma once
#include <string>
#include <string_view>

namespace app {

// Text from outside the program (a file name, an argument) as it may go into a message on a
// terminal: control characters (C0, DEL and C1) and bytes that are not UTF-8 become \xNN, so that
// a name cannot move the cursor, change the colours or retitle the window of whoever reads the
// message. Everything else, letters of any script included, stays as it is.
std::string printable(std::string_view text);

}  // namespace app
