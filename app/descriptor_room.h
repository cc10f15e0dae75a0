#pragma once
#include <string>

namespace app {

// The file descriptors a host in a terminal opens beside the standard three, with room to spare:
// the pipe its resize signal writes into, the document or program DOS opens, the printer's target
// or a print command's pipe, and what the command's start opens.
constexpr int descriptorsNeeded = 16;

// Why the process cannot run a host in a terminal: fewer than `needed` more file descriptors can
// be opened now (a low `ulimit -n`). A host that ran short would not fail where it could say so:
// without its resize pipe it never sees the terminal grow back behind its size notice. Empty
// when there is room.
std::string descriptorShortage(int needed = descriptorsNeeded);

}  // namespace app
