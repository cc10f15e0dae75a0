#pragma once
#include <stdint.h>

// The load image of a picture program: everything the display code reads and keeps, at fixed
// offsets from the image's start, which one segment value addresses at run time. The packer
// that builds an image and the display code that reads one share this description.
namespace picshow::layout {

// The near jump at the image's start to the display code.
constexpr uint16_t entryJump = 0x0000;
constexpr uint16_t codeStart = 0x07A0;

// The header.
constexpr uint16_t dataOffset = 0x0009;
constexpr uint16_t pictureWidth = 0x000B;
constexpr uint16_t pictureHeight = 0x000D;
constexpr uint16_t bytesPerLine = 0x000F;
constexpr uint16_t colourDepth = 0x0011;
constexpr uint16_t dataEncoding = 0x0013;
constexpr uint16_t identification = 0x001D;  // 25 bytes, not read
constexpr uint16_t runLengthEncoded = 2;     // any other encoding is raw

// 256 entries of red, green, blue, 0 to 255 each.
constexpr uint16_t paletteTable = 0x0036;
constexpr uint16_t paletteEntries = 256;

// The messages, ended by CR LF and '$' for DOS 09h.
constexpr uint16_t noAdapterMessage = 0x0336;     // "No graphics card available"
constexpr uint16_t wrongAdapterMessage = 0x0353;  // "Inappropriate video card"

// Working storage of the display code.
constexpr uint16_t adapterCode = 0x036E;  // FFFFh in the file
constexpr uint16_t sourceOffset = 0x0370;
constexpr uint16_t sourceSegment = 0x0372;
constexpr uint16_t screenWidth = 0x0374;
constexpr uint16_t screenHeight = 0x0376;
constexpr uint16_t screenBytesPerLine = 0x0378;
constexpr uint16_t videoSegment = 0x037A;
constexpr uint16_t lineAddressTable = 0x037C;  // 480 words
constexpr uint16_t lineAddressEntries = 480;
constexpr uint16_t currentLine = 0x073C;
constexpr uint16_t copyLength = 0x073E;
constexpr uint16_t planeLineLength = 0x0740;
constexpr uint16_t sourceAdvance = 0x0742;
constexpr uint16_t stateBuffer = 0x0744;  // 64 bytes for BIOS video service 1Bh
constexpr uint16_t herculesTicks = 0x0784;
constexpr uint16_t herculesTextRegisters = 0x0788;      // 12 bytes
constexpr uint16_t herculesGraphicsRegisters = 0x0794;  // 12 bytes

// The shipped program's code ends at 0D6Dh; the stack area follows at the next 16-byte
// boundary, the picture data at the one after code plus 512.
constexpr uint16_t shippedCodeEnd = 0x0D6E;
constexpr uint16_t stackBytes = 512;

// The data's offset for display code that ends at `codeEnd`: 512 on, rounded up to 16.
constexpr uint16_t dataOffsetFor(uint16_t codeEnd) {
    return static_cast<uint16_t>((codeEnd + stackBytes + 15) & ~15u);
}
static_assert(dataOffsetFor(shippedCodeEnd) == 0x0F70);

}  // namespace picshow::layout
