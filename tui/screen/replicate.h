#pragma once
#include <cstdint>

#include "runtime/short_string.h"

namespace tui {

// count copies of ch; count 0 gives the empty text.
rt::ShortString replicate(uint8_t count, char ch);

}  // namespace tui
