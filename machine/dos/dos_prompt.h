#pragma once
#include <string_view>

namespace machine {

class Machine;

// Puts on the screen what DOS shows when the user starts a program: the prompt of the current
// directory and the command typed after it, then a line end. A program that fades or reads
// the screen at start then finds what it would find on the real machine.
void showCommandLine(Machine& m, std::string_view command);

}  // namespace machine
