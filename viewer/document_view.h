#pragma once
#include "runtime/short_string.h"

namespace viewer {

// Shows the document in a scrolling window between a title bar and a status bar until the
// reader leaves it; returns at once when the file is not there.
void viewDocument(const rt::ShortString& name);

}  // namespace viewer
