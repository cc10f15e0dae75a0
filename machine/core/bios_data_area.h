#pragma once
#include <cstdint>

namespace machine {

// The BIOS data area as the machine's BIOS keeps it: linear addresses in segment 0040h.
namespace bda {
constexpr uint32_t parallelPorts = 0x408;  // base I/O addresses of LPT1 to LPT3
constexpr uint32_t equipment = 0x410;
constexpr uint32_t memorySizeKb = 0x413;
constexpr uint32_t keyboardFlags = 0x417;
constexpr uint32_t keyboardHead = 0x41A;  // offsets in segment 0040h of the next key
constexpr uint32_t keyboardTail = 0x41C;  // and of the first free place
constexpr uint32_t keyboardBufferStart = 0x480;
constexpr uint32_t keyboardBufferEnd = 0x482;
constexpr uint16_t keyboardBufferOffset = 0x1E;  // 16 words from 0040:001Eh
constexpr uint16_t keyboardBufferEndOffset = 0x3E;
constexpr uint32_t videoMode = 0x449;
constexpr uint32_t columns = 0x44A;
constexpr uint32_t pageSize = 0x44C;
constexpr uint32_t pageStart = 0x44E;
constexpr uint32_t cursorPositions = 0x450;  // 8 pages of (column, row)
constexpr uint32_t cursorShape = 0x460;      // end line, then start line
constexpr uint32_t activePage = 0x462;
constexpr uint32_t crtcPort = 0x463;
constexpr uint32_t modeControl = 0x465;
constexpr uint32_t cgaPalette = 0x466;
constexpr uint32_t tickCount = 0x46C;
constexpr uint32_t midnightFlag = 0x470;
constexpr uint32_t parallelTimeouts = 0x478;  // the BIOS's time-out count per port
constexpr uint32_t lastRow = 0x484;
constexpr uint32_t charHeight = 0x485;
constexpr uint32_t egaInfo = 0x487;
constexpr uint32_t egaSwitches = 0x488;
constexpr uint32_t vgaFlags = 0x489;
}  // namespace bda

}  // namespace machine
