#pragma once
#include <cstdint>
#include <string>

#include "machine/dos/mapped_text.h"

namespace app {

// What docview tells its user on standard error once the terminal is given back, when the
// screen alone would leave them guessing.

// No document was shown: there is no `name` in `folder`, and no FILE was named.
std::string noDocumentNote(const std::string& name, const std::string& folder);

// The document `shownAs` was not read whole: its lines, the ones shown, and why. The reader's
// loader stops at the first line the PC's `memory` has no room for, and reads through a
// buffer, so the lines shown are known to lie between two counts (see MappedTextReading);
// empty when the reading took the whole text.
std::string cutDocumentNote(const std::string& shownAs, const machine::MappedTextReading& reading,
                            uint32_t memory);

}  // namespace app
