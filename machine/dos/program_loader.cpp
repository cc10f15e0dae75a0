#include "machine/dos/program_loader.h"

#include <cstring>
#include <string>

#include "machine/core/bios_data_area.h"
#include "machine/core/machine.h"

namespace machine {

namespace {

constexpr uint16_t prefixParagraphs = 0x10;
constexpr uint32_t pageBytes = 512;

// The fields of an .EXE file's header that the loader reads, little-endian words from its
// start.
struct ExeHeader {
    uint16_t lastPageBytes, pages, relocations, headerParagraphs, minimumParagraphs,
        maximumParagraphs, ss, sp, checksum, ip, cs, relocationTable;
};

uint16_t word(std::span<const uint8_t> file, size_t at) {
    return static_cast<uint16_t>(file[at] | file[at + 1] << 8);
}

ExeHeader readHeader(std::span<const uint8_t> file) {
    ExeHeader h{};
    uint16_t* fields[] = {&h.lastPageBytes,
                          &h.pages,
                          &h.relocations,
                          &h.headerParagraphs,
                          &h.minimumParagraphs,
                          &h.maximumParagraphs,
                          &h.ss,
                          &h.sp,
                          &h.checksum,
                          &h.ip,
                          &h.cs,
                          &h.relocationTable};
    for (size_t i = 0; i < std::size(fields); ++i)
        *fields[i] = word(file, 2 + 2 * i);
    return h;
}

// The bytes the header says the file holds: whole pages, the last one perhaps in part.
uint32_t fileBytesOf(const ExeHeader& h) {
    const uint32_t whole = static_cast<uint32_t>(h.pages) * pageBytes;
    return h.lastPageBytes == 0 ? whole : whole - pageBytes + h.lastPageBytes;
}

// Conventional memory ends where the BIOS says (0040:0013, in KB).
uint16_t memoryTopSegment(const Machine& m) {
    return static_cast<uint16_t>(m.peek16(bda::memorySizeKb) * 64u);
}

outcome::Expected<void> checkHeader(std::span<const uint8_t> file, const ExeHeader& h) {
    const uint32_t declared = fileBytesOf(h);
    const uint32_t headerBytes = h.headerParagraphs * 16u;
    if (h.pages == 0 || h.lastPageBytes >= pageBytes)
        return outcome::refuse("its header gives an impossible size");
    if (declared > file.size())
        return outcome::refuse("it is shorter than its header says (" +
                               std::to_string(file.size()) + " of " + std::to_string(declared) +
                               " bytes)");
    if (headerBytes < 0x1C || headerBytes > declared)
        return outcome::refuse("its header gives an impossible header size");
    if (h.relocationTable + h.relocations * 4u > headerBytes && h.relocations != 0)
        return outcome::refuse("its relocation table lies outside its header");
    return {};
}

void applyRelocations(Machine& m, std::span<const uint8_t> file, const ExeHeader& h,
                      uint16_t imageSegment) {
    for (uint32_t i = 0; i < h.relocations; ++i) {
        const size_t entry = h.relocationTable + 4 * i;
        const uint16_t offset = word(file, entry);
        const uint16_t segment = static_cast<uint16_t>(word(file, entry + 2) + imageSegment);
        const uint32_t at = linearAddress(segment, offset);
        m.poke16(at, static_cast<uint16_t>(m.peek16(at) + imageSegment));
    }
}

}  // namespace

void writeProgramPrefix(Machine& m, uint16_t segment, uint16_t memoryTop) {
    uint8_t* psp = m.at(segment, 0);
    std::memset(psp, 0, prefixParagraphs * 16);
    psp[0] = 0xCD;  // INT 20h, the old way out
    psp[1] = 0x20;
    psp[2] = static_cast<uint8_t>(memoryTop);
    psp[3] = static_cast<uint8_t>(memoryTop >> 8);
    psp[0x80] = 0;  // an empty command tail
    psp[0x81] = 0x0D;
    m.setProgramPrefix(segment);
}

std::optional<ExeExtent> exeExtentOf(std::span<const uint8_t> fixedHeader) {
    if (fixedHeader.size() < exeFixedHeaderBytes || fixedHeader[0] != 'M' || fixedHeader[1] != 'Z')
        return std::nullopt;
    const ExeHeader h = readHeader(fixedHeader);
    if (h.pages == 0 || h.lastPageBytes >= pageBytes)
        return std::nullopt;
    return ExeExtent{fileBytesOf(h), h.headerParagraphs * 16u};
}

outcome::Expected<std::span<const uint8_t>> loadImageOf(std::span<const uint8_t> file) {
    if (file.size() < 0x1C || file[0] != 'M' || file[1] != 'Z')
        return outcome::refuse("it is not a DOS executable (no MZ header)");
    const ExeHeader h = readHeader(file);
    if (const auto header = checkHeader(file, h); !header)
        return outcome::refusalOf(header);
    const uint32_t headerBytes = h.headerParagraphs * 16u;
    return file.subspan(headerBytes, fileBytesOf(h) - headerBytes);
}

outcome::Expected<LoadedProgram> loadExecutable(Machine& m, std::span<const uint8_t> file) {
    const auto found = loadImageOf(file);
    if (!found)
        return outcome::refusalOf(found);
    const std::span<const uint8_t> loadImage = *found;
    const ExeHeader h = readHeader(file);
    const uint32_t imageBytes = static_cast<uint32_t>(loadImage.size());
    const uint16_t prefix = firstProgramSegment;
    const uint16_t image = prefix + prefixParagraphs;
    const uint16_t top = memoryTopSegment(m);
    const uint32_t needed = (imageBytes + 15) / 16 + h.minimumParagraphs;
    if (image + needed > top)
        return outcome::refuse("it needs " + std::to_string(needed * 16 / 1024) +
                               " KB and does not fit into the PC's conventional memory");

    writeProgramPrefix(m, prefix, top);
    std::memcpy(m.at(image, 0), loadImage.data(), imageBytes);
    applyRelocations(m, file, h, image);

    LoadedProgram loaded;
    loaded.prefixSegment = prefix;
    loaded.imageSegment = image;
    loaded.imageBytes = imageBytes;
    loaded.cs = static_cast<uint16_t>(image + h.cs);
    loaded.ip = h.ip;
    loaded.ss = static_cast<uint16_t>(image + h.ss);
    loaded.sp = h.sp;
    m.setProgramStackSegment(loaded.ss);
    return loaded;
}

}  // namespace machine
