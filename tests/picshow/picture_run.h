#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "machine/core/config.h"
#include "machine/core/machine.h"
#include "machine/video/graphics_page.h"
#include "tools/picpack/indexed_picture.h"
#include "tools/picpack/load_image.h"

namespace testing_support {

// What one run of the picture program did: its exit code, what the display showed while the
// program waited for its key, and how it left the PC.
struct PictureRun {
    int exitCode = -1;
    bool waited = false;  // the key wait found no key and waited for one
    uint8_t modeAtWait = 0;
    machine::GraphicsPicture shown;              // at the key wait
    std::array<std::vector<uint8_t>, 4> planes;  // at the key wait, in the 16-colour modes
    std::vector<uint8_t> memoryAtWait;           // A0000h to BFFFFh at the key wait
    std::vector<uint8_t> memoryAtEnd;            // the same when the program has ended
    bool interruptsOnAtWait = false;
    std::array<uint8_t, 0x19> crtcAtWait{}, crtcAtEnd{};  // the CRT controller's registers
    uint8_t modeAtEnd = 0;
    uint16_t adapterCode = 0;  // as the display code left it in its working storage
    std::string firstRow;      // the text page's first row at the end (the messages)
    std::string console;       // what DOS wrote to the console
    uint64_t elapsedUs = 0;
};

enum class Key { AfterTheWait, AlreadyWaiting };

// Runs the picture program on a headless PC with this configuration, its load image loaded by
// DOS's loader from a DOS executable around `loadImage`, whose display code is `codeBytes`
// long.
// `before`, when given, works on the PC before the program starts (a BIOS table changed).
PictureRun runPicture(const machine::MachineConfig& config, std::span<const uint8_t> loadImage,
                      Key key = Key::AfterTheWait, size_t codeBytes = picpack::shippedCodeBytes,
                      const std::function<void(machine::Machine&)>& before = {});

// The load image of a picture as the packer makes it, run-length coded or raw, with display
// code of `codeBytes` bytes.
std::vector<uint8_t> loadImageOf(const picpack::IndexedPicture& picture, bool runLength = true,
                                 size_t codeBytes = picpack::shippedCodeBytes);

// Offsets of the display memory copies above.
constexpr uint32_t memoryBase = 0xA0000;
inline uint32_t at(uint16_t segment, uint16_t offset) {
    return (static_cast<uint32_t>(segment) << 4) + offset - memoryBase;
}

}  // namespace testing_support
