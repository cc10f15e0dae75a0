#include "tools/picpack/dos_executable.h"

#include <algorithm>
#include <string>

#include "tools/picpack/pack_error.h"

namespace picpack {

namespace {

// The header's words, from offset 0.
constexpr size_t signature = 0x00, lastPageBytes = 0x02, pages = 0x04, relocations = 0x06,
                 headerParagraphs = 0x08, minimumParagraphs = 0x0A, maximumParagraphs = 0x0C,
                 stackSegment = 0x0E, stackPointerField = 0x10, instructionPointer = 0x14,
                 codeSegment = 0x16, relocationTable = 0x18;
constexpr size_t pageBytes = 512;
// The largest file the header's page count (a 16-bit word) describes.
constexpr size_t largestFile = 0xFFFF * pageBytes;

void putWord(std::vector<uint8_t>& file, size_t at, uint16_t value) {
    file[at] = static_cast<uint8_t>(value & 0xFF);
    file[at + 1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace

std::vector<uint8_t> dosExecutable(std::span<const uint8_t> loadImage, uint16_t stackStart) {
    const size_t size = exeHeaderBytes + loadImage.size();
    if (size > largestFile)
        throw PackError("a load image of " + std::to_string(loadImage.size()) +
                        " bytes is too large for a DOS executable");
    if (stackStart % 16 != 0)
        throw PackError("the stack must start at a paragraph's boundary");
    std::vector<uint8_t> file(size, 0);
    file[signature] = 'M';
    file[signature + 1] = 'Z';
    putWord(file, lastPageBytes, static_cast<uint16_t>(size % pageBytes));
    putWord(file, pages, static_cast<uint16_t>((size + pageBytes - 1) / pageBytes));
    putWord(file, relocations, 0);
    putWord(file, headerParagraphs, exeHeaderBytes / 16);
    putWord(file, minimumParagraphs, 0);
    putWord(file, maximumParagraphs, 0xFFFF);
    putWord(file, stackSegment, static_cast<uint16_t>(stackStart / 16));
    putWord(file, stackPointerField, stackPointer);
    putWord(file, instructionPointer, 0);
    putWord(file, codeSegment, 0);
    putWord(file, relocationTable, 0x1C);  // where a table would start: right after the fields
    std::copy(loadImage.begin(), loadImage.end(), file.begin() + exeHeaderBytes);
    return file;
}

}  // namespace picpack
