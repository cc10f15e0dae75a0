#include "frontend/kitty_compression.h"

#include <zlib.h>

#include <array>
#include <cstdint>
#include <vector>

namespace frontend {

namespace {

constexpr std::string_view commandStart = "\x1b_G", commandEnd = "\x1b\\";
// The protocol takes chunks of at most this many bytes of base64.
constexpr size_t chunkSize = 4096;
constexpr std::string_view alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Decodes one chunk (which may end in padding) onto `out`; false on a character base64 lacks.
bool base64Decode(std::string_view text, std::string& out) {
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        if (c == '=')
            break;
        const size_t v = alphabet.find(c);
        if (v == std::string_view::npos)
            return false;
        bits = bits << 6 | static_cast<uint32_t>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return true;
}

std::string base64Encode(std::string_view data) {
    std::string out;
    out.reserve((data.size() + 2) / 3 * 4);
    for (size_t i = 0; i < data.size(); i += 3) {
        const size_t n = std::min<size_t>(3, data.size() - i);
        uint32_t v = 0;
        for (size_t k = 0; k < 3; ++k)
            v = v << 8 | (k < n ? static_cast<uint8_t>(data[i + k]) : 0u);
        for (size_t k = 0; k < 4; ++k)
            out += k <= n ? alphabet[(v >> (18 - 6 * k)) & 63] : '=';
    }
    return out;
}

std::optional<std::string> deflate(std::string_view data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                  reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        return std::nullopt;
    out.resize(size);
    return out;
}

// The keys of a command without one of them ("m=1" out of "a=T,f=32,m=1").
std::string withoutKey(std::string_view keys, std::string_view key) {
    std::string out;
    for (size_t at = 0; at <= keys.size();) {
        size_t comma = keys.find(',', at);
        if (comma == std::string_view::npos)
            comma = keys.size();
        const std::string_view part = keys.substr(at, comma - at);
        if (!part.starts_with(std::string(key) + "=") && !part.empty())
            out += (out.empty() ? "" : ",") + std::string(part);
        at = comma + 1;
    }
    return out;
}

bool hasKey(std::string_view keys, std::string_view keyValue) {
    return ("," + std::string(keys) + ",").find("," + std::string(keyValue) + ",") !=
           std::string::npos;
}

// RGBA pixels as RGB, when every one of them is opaque.
std::optional<std::string> opaqueRgb(std::string_view rgba) {
    if (rgba.size() % 4 != 0)
        return std::nullopt;
    std::string rgb;
    rgb.reserve(rgba.size() / 4 * 3);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        if (static_cast<uint8_t>(rgba[i + 3]) != 0xFF)
            return std::nullopt;
        rgb.append(rgba.substr(i, 3));
    }
    return rgb;
}

}  // namespace

std::optional<std::string> compressKittyImage(std::string_view image) {
    const size_t first = image.find(commandStart);
    if (first == std::string_view::npos)
        return std::nullopt;
    std::string keys, pixels;
    size_t at = first;
    bool ended = false;
    while (!ended) {
        if (image.substr(at, commandStart.size()) != commandStart)
            return std::nullopt;
        const size_t end = image.find(commandEnd, at);
        if (end == std::string_view::npos)
            return std::nullopt;
        const std::string_view command =
            image.substr(at + commandStart.size(), end - at - commandStart.size());
        const size_t semicolon = command.find(';');
        const std::string_view control = command.substr(0, semicolon);
        if (at == first)
            keys = std::string(control);
        if (semicolon != std::string_view::npos &&
            !base64Decode(command.substr(semicolon + 1), pixels))
            return std::nullopt;
        ended = !hasKey(control, "m=1");
        at = end + commandEnd.size();
    }
    if (!hasKey(keys, "a=T") || hasKey(keys, "o=z") || pixels.empty())
        return std::nullopt;
    std::string control = withoutKey(keys, "m");
    if (hasKey(control, "f=32")) {
        if (std::optional<std::string> rgb = opaqueRgb(pixels)) {
            pixels = std::move(*rgb);
            control = withoutKey(control, "f") + ",f=24";
        }
    }
    const std::optional<std::string> packed = deflate(pixels);
    if (!packed)
        return std::nullopt;
    const std::string text = base64Encode(*packed);
    std::string out(image.substr(0, first));
    for (size_t i = 0; i < text.size(); i += chunkSize) {
        const bool last = i + chunkSize >= text.size();
        out += commandStart;
        if (i == 0)
            out += control + ",o=z,";
        out += last ? "m=0;" : "m=1;";
        out += std::string_view(text).substr(i, chunkSize);
        out += commandEnd;
    }
    out += image.substr(at);
    return out;
}

}  // namespace frontend
