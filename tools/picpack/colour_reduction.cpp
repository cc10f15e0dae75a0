#include "tools/picpack/colour_reduction.h"

#include <libimagequant.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "tools/picpack/pack_error.h"

namespace picpack {

namespace {

struct AttrDeleter {
    void operator()(liq_attr* a) const { liq_attr_destroy(a); }
};
struct ImageDeleter {
    void operator()(liq_image* i) const { liq_image_destroy(i); }
};
struct ResultDeleter {
    void operator()(liq_result* r) const { liq_result_destroy(r); }
};
using Attr = std::unique_ptr<liq_attr, AttrDeleter>;
using Image = std::unique_ptr<liq_image, ImageDeleter>;
using Result = std::unique_ptr<liq_result, ResultDeleter>;

void check(liq_error error, const char* step) {
    if (error != LIQ_OK)
        throw PackError(std::string("colour reduction failed (") + step + ", libimagequant error " +
                        std::to_string(static_cast<int>(error)) + ")");
}

// Every pixel opaque: its colour laid over black in proportion to its alpha.
std::vector<uint8_t> overBlack(const RgbaPicture& picture) {
    std::vector<uint8_t> rgba = picture.rgba;
    for (size_t i = 0; i < rgba.size(); i += 4) {
        const unsigned alpha = rgba[i + 3];
        for (size_t c = 0; c < 3; ++c)
            rgba[i + c] = static_cast<uint8_t>((rgba[i + c] * alpha + 127) / 255);
        rgba[i + 3] = 255;
    }
    return rgba;
}

Attr makeAttr(int colours, int posterization) {
    Attr attr(liq_attr_create());
    if (!attr)
        throw PackError("colour reduction failed (libimagequant has no memory)");
    check(liq_set_max_colors(attr.get(), colours), "colour count");
    check(liq_set_min_posterization(attr.get(), posterization), "posterization");
    return attr;
}

Image makeImage(const Attr& attr, const std::vector<uint8_t>& rgba, int width, int height) {
    Image image(liq_image_create_rgba(attr.get(), rgba.data(), width, height, 0));
    if (!image)
        throw PackError("colour reduction failed (libimagequant takes no such picture)");
    return image;
}

Result quantize(const Attr& attr, const Image& image) {
    liq_result* raw = nullptr;
    check(liq_image_quantize(image.get(), attr.get(), &raw), "quantizing");
    return Result(raw);
}

// The picture mapped to the result's palette with the given dithering; the palette as given.
IndexedPicture remap(const Result& result, const Image& image, const RgbaPicture& picture,
                     int depth, float dither) {
    check(liq_set_dithering_level(result.get(), dither), "dithering level");
    IndexedPicture out;
    out.width = picture.width;
    out.height = picture.height;
    out.depth = depth;
    out.pixels.resize(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height));
    check(liq_write_remapped_image(result.get(), image.get(), out.pixels.data(), out.pixels.size()),
          "remapping");
    const liq_palette* palette = liq_get_palette(result.get());
    for (unsigned i = 0; i < palette->count && i < out.palette.size(); ++i) {
        const liq_color& c = palette->entries[i];
        out.palette[i] = {c.r, c.g, c.b};
    }
    return out;
}

IndexedPicture reduceTo256(const RgbaPicture& picture, float dither) {
    const std::vector<uint8_t> rgba = overBlack(picture);
    // The DAC takes six bits of each component: two fewer for libimagequant to tell apart.
    const Attr attr = makeAttr(256, 2);
    const Image image = makeImage(attr, rgba, picture.width, picture.height);
    const Result result = quantize(attr, image);
    IndexedPicture out = remap(result, image, picture, 8, dither);
    for (Colour& c : out.palette)
        c = vgaColour(c);
    return out;
}

// libimagequant chooses the colours; the EGA can show only its own 64, so they are moved to the
// nearest of those, and the picture is mapped again to the colours as they will show.
IndexedPicture reduceToEga(const RgbaPicture& picture, int depth, float dither) {
    const std::vector<uint8_t> rgba = overBlack(picture);
    const int colours = 1 << depth;
    std::vector<Colour> chosen;
    {
        const Attr attr = makeAttr(colours, 0);
        const Image image = makeImage(attr, rgba, picture.width, picture.height);
        const Result result = quantize(attr, image);
        const liq_palette* palette = liq_get_palette(result.get());
        for (unsigned i = 0; i < palette->count; ++i) {
            const liq_color& c = palette->entries[i];
            const Colour shown = egaColour({c.r, c.g, c.b});
            if (std::find(chosen.begin(), chosen.end(), shown) == chosen.end())
                chosen.push_back(shown);
        }
    }
    const Attr attr = makeAttr(static_cast<int>(chosen.size()), 0);
    const Image image = makeImage(attr, rgba, picture.width, picture.height);
    for (const Colour& c : chosen)
        check(liq_image_add_fixed_color(image.get(), {c.red, c.green, c.blue, 255}),
              "fixed colour");
    const Result result = quantize(attr, image);
    IndexedPicture out = remap(result, image, picture, depth, dither);
    for (size_t i = 0; i < out.palette.size(); ++i)
        out.palette[i] = i < chosen.size() ? egaColour(out.palette[i]) : Colour{};
    return out;
}

// Black and white by luminance, with the error of each pixel passed on to the ones after it.
IndexedPicture reduceTo2(const RgbaPicture& picture, float dither) {
    const std::vector<uint8_t> rgba = overBlack(picture);
    const auto width = static_cast<size_t>(picture.width);
    const auto height = static_cast<size_t>(picture.height);
    std::vector<float> light(width * height);
    for (size_t i = 0; i < light.size(); ++i) {
        light[i] = 0.299f * rgba[4 * i] + 0.587f * rgba[4 * i + 1] + 0.114f * rgba[4 * i + 2];
    }
    IndexedPicture out;
    out.width = picture.width;
    out.height = picture.height;
    out.depth = 1;
    out.pixels.resize(light.size());
    out.palette[1] = {252, 252, 252};
    auto spread = [&](size_t x, size_t y, float error) {
        if (x < width && y < height)
            light[y * width + x] += error;
    };
    for (size_t y = 0; y < height; ++y) {
        for (size_t x = 0; x < width; ++x) {
            const float value = light[y * width + x];
            const bool white = value >= 127.5f;
            out.pixels[y * width + x] = white ? 1 : 0;
            const float error = (value - (white ? 255.0f : 0.0f)) * dither;
            spread(x + 1, y, error * 7 / 16);
            spread(x - 1, y + 1, error * 3 / 16);
            spread(x, y + 1, error * 5 / 16);
            spread(x + 1, y + 1, error * 1 / 16);
        }
    }
    return out;
}

uint8_t egaLevel(uint8_t component) {
    // The nearest of the four levels 0, 85, 170, 255.
    return static_cast<uint8_t>((component + 42) / 85);
}

}  // namespace

uint8_t vgaLevel(uint8_t component) {
    return static_cast<uint8_t>((component * 63 + 127) / 255 * 4);
}

Colour vgaColour(Colour colour) {
    return {vgaLevel(colour.red), vgaLevel(colour.green), vgaLevel(colour.blue)};
}

Colour egaColour(Colour colour) {
    auto stored = [](uint8_t c) { return static_cast<uint8_t>(egaLevel(c) * 84); };
    return {stored(colour.red), stored(colour.green), stored(colour.blue)};
}

RgbaPicture shownColours(const IndexedPicture& picture) {
    RgbaPicture out;
    out.width = picture.width;
    out.height = picture.height;
    out.rgba.reserve(picture.pixels.size() * 4);
    for (uint8_t index : picture.pixels) {
        const Colour& c = picture.palette[index];
        out.rgba.insert(out.rgba.end(), {c.red, c.green, c.blue, 255});
    }
    return out;
}

IndexedPicture reduceColours(const RgbaPicture& picture, int depth, float dither) {
    dither = std::clamp(dither, 0.0f, 1.0f);
    if (depth == 1)
        return reduceTo2(picture, dither);
    if (depth >= 2 && depth <= 4)
        return reduceToEga(picture, depth, dither);
    return reduceTo256(picture, dither);
}

}  // namespace picpack
