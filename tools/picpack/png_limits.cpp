#include "tools/picpack/png_limits.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tools/picpack/pack_error.h"

namespace picpack {

namespace {

// Everything the walk changes lives here, outside the frame that libpng's errors jump back to.
struct Walk {
    std::span<const uint8_t> file;
    size_t at = 0;
    std::vector<uint8_t> row;
    char message[200] = {};
};

Walk& walkOf(png_structp png) {
    return *static_cast<Walk*>(png_get_error_ptr(png));
}

[[noreturn]] void onError(png_structp png, png_const_charp message) {
    Walk& walk = walkOf(png);
    std::strncpy(walk.message, message, sizeof walk.message - 1);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

void readFromFile(png_structp png, png_bytep into, size_t count) {
    Walk& walk = *static_cast<Walk*>(png_get_io_ptr(png));
    if (count > walk.file.size() - walk.at)
        png_error(png, "read beyond end of data");
    std::memcpy(into, walk.file.data() + walk.at, count);
    walk.at += count;
}

// Every row of every pass into one row's room, then the chunks after the picture's data.
void readRows(png_structp png, png_infop info, Walk& walk) {
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    walk.row.resize(png_get_rowbytes(png, info));
    const png_uint_32 height = png_get_image_height(png, info);
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(png, walk.row.data(), nullptr);
    png_read_end(png, nullptr);
}

// libpng reports its errors by a long jump back to the setjmp here; nothing in this frame needs
// a destructor, and what changes after the setjmp is in `walk`.
bool walkWithin(Walk& walk, png_uint_32 widest, png_uint_32 tallest) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &walk, onError, onWarning);
    if (png == nullptr) {
        std::strcpy(walk.message, "libpng could not start");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_user_limits(png, widest, tallest);
    png_set_chunk_malloc_max(png, largestPngChunk);
    png_set_chunk_cache_max(png, 1000);
    png_set_read_fn(png, &walk, readFromFile);
    png_read_info(png, info);
    readRows(png, info, walk);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

uint32_t bigEndian(std::span<const uint8_t> bytes, size_t at) {
    return static_cast<uint32_t>(bytes[at]) << 24 | static_cast<uint32_t>(bytes[at + 1]) << 16 |
           static_cast<uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
}

// The header chunk comes first, its width and height at its start.
void refuseTooLarge(std::span<const uint8_t> file, uint32_t widest, uint32_t tallest) {
    constexpr size_t typeAt = 12, widthAt = 16, heightAt = 20;
    if (file.size() < heightAt + 4 || std::memcmp(file.data() + typeAt, "IHDR", 4) != 0)
        return;
    const uint32_t width = bigEndian(file, widthAt), height = bigEndian(file, heightAt);
    if (width > widest || height > tallest)
        throw PackError("the picture is " + std::to_string(width) + " x " + std::to_string(height) +
                        " pixels; at most " + std::to_string(widest) + " x " +
                        std::to_string(tallest) + " can be packed");
}

std::string chunkType(std::span<const uint8_t> file, size_t at) {
    std::string type;
    for (size_t i = 0; i < 4; ++i) {
        const uint8_t c = file[at + i];
        type += (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ? static_cast<char>(c) : '?';
    }
    return type;
}

// libpng takes the memory a chunk claims before it reads the chunk (a text chunk, for one), so
// a few bytes that claim a chunk of gigabytes cost gigabytes: every chunk must lie within the
// file and within largestPngChunk before libpng sees any.
void refuseChunksPastTheEnd(std::span<const uint8_t> file) {
    constexpr size_t signatureBytes = 8, lengthAndType = 8, crcBytes = 4;
    for (size_t at = signatureBytes; at + lengthAndType <= file.size();) {
        const uint32_t length = bigEndian(file, at);
        const std::string type = chunkType(file, at + 4);
        const size_t room = file.size() - at - lengthAndType;
        const std::string claims = "unreadable PNG file: its " + type + " chunk claims " +
                                   std::to_string(length) + " bytes";
        if (length > room)
            throw PackError(claims + ", more than the " + std::to_string(room) +
                            " left in the file");
        if (type != "IDAT" && length > largestPngChunk)
            throw PackError(claims + ", more than a chunk may hold (" +
                            std::to_string(largestPngChunk) + ")");
        if (type == "IEND")
            return;
        at += lengthAndType + length + std::min(crcBytes, room - length);
    }
}

}  // namespace

void checkPngLimits(std::span<const uint8_t> file, uint32_t widest, uint32_t tallest) {
    refuseTooLarge(file, widest, tallest);
    refuseChunksPastTheEnd(file);
    Walk walk;
    walk.file = file;
    if (!walkWithin(walk, widest, tallest))
        throw PackError(std::string("unreadable PNG file: ") + walk.message);
}

}  // namespace picpack
