#pragma once

#include "runtime/short_string.h"
#include "tui/list/string_list.h"

namespace viewer {

// Whether DOS knows the name as a file: directories and volume labels do not count;
// read-only, hidden and system files do.
bool fileExists(const rt::ShortString& name);

// Makes the list anew and fills it with the file's lines (at most 255 characters each; a
// Ctrl+Z ends the text). Loading stops quietly at the first line that finds no memory, so a
// document too big for memory shows what fitted. Errors of DOS on the file end the program
// with the run-time's error report.
void loadDocument(const rt::ShortString& name, tui::StringList& list);

}  // namespace viewer
