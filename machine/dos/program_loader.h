#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "outcome/expected.h"

namespace machine {

class Machine;

// DOS's loader of an .EXE file (what function 4Bh does when it loads a program): the
// program's segment prefix at the first free paragraph, the load image 100h bytes after it,
// its relocations applied, and the registers the program starts with. The prefix becomes the
// current one, which function 62h reports.
struct LoadedProgram {
    uint16_t prefixSegment = 0;  // the PSP
    uint16_t imageSegment = 0;   // where the load image begins
    uint32_t imageBytes = 0;
    uint16_t cs = 0, ip = 0, ss = 0, sp = 0;
};

// The first paragraph a program is loaded at: what DOS leaves free below it on this PC.
constexpr uint16_t firstProgramSegment = 0x0800;

// The fixed part of an .EXE file's header, which says how much of the file DOS reads.
constexpr size_t exeFixedHeaderBytes = 0x1C;
struct ExeExtent {
    uint32_t fileBytes = 0;    // the header and the load image, as the header gives them
    uint32_t headerBytes = 0;  // the header alone, relocations included
};
// What the fixed header says; nothing when it is not an MZ header or gives an impossible size
// (loadImageOf says why).
std::optional<ExeExtent> exeExtentOf(std::span<const uint8_t> fixedHeader);

// The load image inside an .EXE file, or why DOS would refuse the file: it is no executable,
// or its header disagrees with its size. Needs no machine, so a host can ask before it builds
// one.
outcome::Expected<std::span<const uint8_t>> loadImageOf(std::span<const uint8_t> file);

// The program, or why DOS would refuse it: as loadImageOf, or it does not fit into
// conventional memory.
outcome::Expected<LoadedProgram> loadExecutable(Machine& m, std::span<const uint8_t> file);

// A program segment prefix for a program without a file, so that every program has one.
void writeProgramPrefix(Machine& m, uint16_t segment, uint16_t memoryTop);

}  // namespace machine
