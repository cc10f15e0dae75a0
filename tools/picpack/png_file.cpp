#include "tools/picpack/png_file.h"

#include <png.h>

#include <string>

#include "tools/picpack/pack_error.h"
#include "tools/picpack/png_limits.h"

namespace picpack {

namespace {

// The simplified libpng interface keeps its state in the image record; this frees it on every
// way out.
struct PngImage {
    png_image image{};
    PngImage() { image.version = PNG_IMAGE_VERSION; }
    ~PngImage() { png_image_free(&image); }
    PngImage(const PngImage&) = delete;
    PngImage& operator=(const PngImage&) = delete;
};

constexpr size_t signatureBytes = 8;

}  // namespace

RgbaPicture readPng(std::span<const uint8_t> file, int widest, int tallest) {
    if (file.size() < signatureBytes || png_sig_cmp(file.data(), 0, signatureBytes) != 0)
        throw PackError("not a PNG file");
    checkPngLimits(file, static_cast<uint32_t>(widest), static_cast<uint32_t>(tallest));
    PngImage png;
    if (!png_image_begin_read_from_memory(&png.image, file.data(), file.size()))
        throw PackError(std::string("unreadable PNG file: ") + png.image.message);
    const auto width = static_cast<int>(png.image.width);
    const auto height = static_cast<int>(png.image.height);
    if (png.image.width > static_cast<png_uint_32>(widest) ||
        png.image.height > static_cast<png_uint_32>(tallest)) {
        throw PackError("the picture is " + std::to_string(png.image.width) + " x " +
                        std::to_string(png.image.height) + " pixels; at most " +
                        std::to_string(widest) + " x " + std::to_string(tallest) +
                        " can be packed");
    }
    png.image.format = PNG_FORMAT_RGBA;
    RgbaPicture picture;
    picture.width = width;
    picture.height = height;
    picture.rgba.resize(PNG_IMAGE_SIZE(png.image));
    if (!png_image_finish_read(&png.image, nullptr, picture.rgba.data(), 0, nullptr))
        throw PackError(std::string("unreadable PNG file: ") + png.image.message);
    return picture;
}

std::vector<uint8_t> writePng(const RgbaPicture& picture) {
    PngImage png;
    png.image.width = static_cast<png_uint_32>(picture.width);
    png.image.height = static_cast<png_uint_32>(picture.height);
    png.image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_get_memory_size(png.image, size, 0, picture.rgba.data(), 0, nullptr))
        throw PackError(std::string("cannot write PNG: ") + png.image.message);
    std::vector<uint8_t> file(size);
    if (!png_image_write_to_memory(&png.image, file.data(), &size, 0, picture.rgba.data(), 0,
                                   nullptr)) {
        throw PackError(std::string("cannot write PNG: ") + png.image.message);
    }
    file.resize(size);
    return file;
}

}  // namespace picpack
