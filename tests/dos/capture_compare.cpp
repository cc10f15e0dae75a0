// capture_compare [--bits R,G,B] PROGRAM.EXE CAPTURE.png
//
// Checks a screenshot of mode 13h against the picture that a picture program carries. The
// program's depth-8 picture and palette are read from the executable itself: the load image
// after the header, the picture data at SS:SP (the header's data offset is not rounded and is
// not read), each line decoded on its own as the display code decodes it. Every screen pixel
// must show its index's palette colour in the top bits of each component that the capture
// keeps: by default six, the DAC's, so that the low two are the emulator's own expansion to
// eight. Pixels the picture does not cover show index 0, as mode 13h leaves them.
//
// DOSBox captures mode 13h at 640x400, each pixel doubled both ways, as RGB; the capture may
// hold any whole multiple of 320x200, and every copy of a pixel is compared. On its vgaonly
// machine DOSBox draws mode 13h through a 16-bit colour table, red and blue in five bits and
// green in six (the DAC's red and blue lose their lowest bit): --bits 5,6,5 compares what such
// a capture holds.
//
// Prints how many of the 64000 pixels differ and the first few; exit code 0 when none does, 1
// when some do or the capture is no 320x200 screen, 2 when a file cannot be read or the program
// is no depth-8 picture program.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <iterator>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tools/picpack/file_io.h"
#include "tools/picpack/png_file.h"

namespace {

constexpr int screenWidth = 320, screenHeight = 200;

// A program that this tool cannot take: exit code 2.
struct BadInput : std::runtime_error {
    using std::runtime_error::runtime_error;
};

uint16_t word(std::span<const uint8_t> bytes, size_t at) {
    if (at + 2 > bytes.size())
        throw BadInput("too short for the word at " + std::to_string(at));
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

struct Screen {
    std::vector<uint8_t> index = std::vector<uint8_t>(screenWidth * screenHeight, 0);
    uint8_t palette[256][3] = {};
};

// The load image: after the header's paragraphs, up to the end its page count gives.
std::span<const uint8_t> loadImage(std::span<const uint8_t> file, uint16_t& dataStart) {
    if (file.size() < 28 || file[0] != 'M' || file[1] != 'Z')
        throw BadInput("not a DOS executable");
    const size_t lastPage = word(file, 2), pages = word(file, 4);
    const size_t header = word(file, 8) * size_t{16};
    const size_t end = pages * 512 - (lastPage == 0 ? 0 : 512 - lastPage);
    if (header > end || end > file.size())
        throw BadInput("the header disagrees with the file's size");
    dataStart = static_cast<uint16_t>(word(file, 0x0E) * 16 + word(file, 0x10));
    return file.subspan(header, end - header);
}

Screen decodeProgram(std::span<const uint8_t> file) {
    uint16_t dataStart = 0;
    const std::span<const uint8_t> image = loadImage(file, dataStart);
    const int width = word(image, 0x0B), height = word(image, 0x0D);
    const size_t bytesPerLine = word(image, 0x0F);
    const int depth = word(image, 0x11);
    const bool runLength = word(image, 0x13) == 2;
    if (depth <= 4)
        throw BadInput("a picture of depth " + std::to_string(depth) + ", not 8");
    if (bytesPerLine != static_cast<size_t>(width))
        throw BadInput("depth 8 with " + std::to_string(bytesPerLine) + " bytes a line for " +
                       std::to_string(width) + " pixels");
    if (0x36 + 768 > image.size() || dataStart > image.size())
        throw BadInput("the image ends before its palette or its data");

    Screen screen;
    for (size_t i = 0; i < 768; ++i)
        screen.palette[i / 3][i % 3] = image[0x36 + i];

    size_t at = dataStart;
    const auto next = [&](int y) {
        if (at >= image.size())
            throw BadInput("the data ends in line " + std::to_string(y));
        return image[at++];
    };
    std::vector<uint8_t> line(bytesPerLine);
    for (int y = 0; y < height && y < screenHeight; ++y) {
        size_t filled = 0;
        while (filled < bytesPerLine) {
            const uint8_t b = next(y);
            if (!runLength || b < 0xC0) {
                line[filled++] = b;
                continue;
            }
            // A run stops at its line's end; the next line starts after its value.
            const size_t count = b & 0x3F;
            const uint8_t value = next(y);
            for (size_t n = 0; n < count && filled < bytesPerLine; ++n)
                line[filled++] = value;
        }
        for (int x = 0; x < width && x < screenWidth; ++x)
            screen.index[static_cast<size_t>(y) * screenWidth + static_cast<size_t>(x)] =
                line[static_cast<size_t>(x)];
    }
    return screen;
}

int compare(const Screen& screen, const picpack::RgbaPicture& capture, const int (&bits)[3]) {
    if (capture.width < screenWidth || capture.height < screenHeight ||
        capture.width % screenWidth != 0 || capture.height % screenHeight != 0) {
        std::printf("the capture is %dx%d, not a 320x200 screen\n", capture.width, capture.height);
        return 1;
    }
    const int sx = capture.width / screenWidth, sy = capture.height / screenHeight;
    int differing = 0;
    for (int y = 0; y < screenHeight; ++y) {
        for (int x = 0; x < screenWidth; ++x) {
            const uint8_t i =
                screen.index[static_cast<size_t>(y) * screenWidth + static_cast<size_t>(x)];
            const uint8_t* want = screen.palette[i];
            const uint8_t* seen = nullptr;
            for (int dy = 0; dy < sy && seen == nullptr; ++dy) {
                for (int dx = 0; dx < sx && seen == nullptr; ++dx) {
                    const size_t p =
                        (static_cast<size_t>(y * sy + dy) * static_cast<size_t>(capture.width) +
                         static_cast<size_t>(x * sx + dx)) *
                        4;
                    const uint8_t* c = &capture.rgba[p];
                    for (int k = 0; k < 3; ++k) {
                        if (c[k] >> (8 - bits[k]) != want[k] >> (8 - bits[k]))
                            seen = c;
                    }
                }
            }
            if (seen == nullptr)
                continue;
            if (++differing <= 5)
                std::printf("pixel %d,%d: index %d, palette %d,%d,%d, capture %d,%d,%d\n", x, y, i,
                            want[0], want[1], want[2], seen[0], seen[1], seen[2]);
        }
    }
    std::printf("%d of %d pixels differ (capture %dx%d)\n", differing, screenWidth * screenHeight,
                capture.width, capture.height);
    return differing == 0 ? 0 : 1;
}

// "R,G,B", each 1 to 8.
bool readBits(const char* text, int (&bits)[3]) {
    char end = 0;
    return std::sscanf(text, "%d,%d,%d%c", &bits[0], &bits[1], &bits[2], &end) == 3 &&
           std::all_of(std::begin(bits), std::end(bits), [](int b) { return b >= 1 && b <= 8; });
}

}  // namespace

int main(int argc, char** argv) {
    int bits[3] = {6, 6, 6};
    if (argc == 5 && std::string_view(argv[1]) == "--bits" && readBits(argv[2], bits)) {
        argv += 2;
        argc -= 2;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: capture_compare [--bits R,G,B] PROGRAM.EXE CAPTURE.png\n");
        return 2;
    }
    try {
        const Screen screen = decodeProgram(picpack::readFile(argv[1]));
        const std::vector<uint8_t> png = picpack::readFile(argv[2]);
        return compare(screen, picpack::readPng(png, 4096, 4096), bits);
    } catch (const BadInput& e) {
        std::fprintf(stderr, "capture_compare: %s: %s\n", argv[1], e.what());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "capture_compare: %s\n", e.what());
    }
    return 2;
}
