#pragma once
#include "runtime/short_string.h"
#include "tui/list/string_list.h"

namespace viewer {

// The document being shown: its name as given, and its lines, which the view loads and frees.
// Printing and the view's hooks read them too.
extern rt::ShortString documentName;
extern tui::StringList documentLines;

// Shows the document in a scrolling window between a title bar and a status bar until the
// reader leaves it with Esc, F10 or the close icon; returns at once, drawing nothing, when the
// name is empty or the file is not there.
void viewDocument(const rt::ShortString& name);

// Clears the screen in the console's colour and draws the title and status bars.
void drawViewerScreen(const rt::ShortString& name);

}  // namespace viewer
