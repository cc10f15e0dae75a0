/*
 * Builds uncompressed kitty image transmissions, passes them to compressKittyImage and takes the
 * result apart again. encode and chafaStyle make the input from raw pixels; parse joins the
 * output's chunks, undoes the base64 with decode and inflates the stream, so that the pixels can
 * be compared byte for byte with those that went in. A second test feeds inputs that must give
 * nullopt.
 */
#include "frontend/kitty_compression.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::string_view alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Base64 with padding: n bytes of a group give n + 1 digits, the rest is '='. The 32 bytes of a
// 4x2 RGBA image make ten full groups and one of 2 bytes, so 44 characters ending in a single '='.
std::string encode(const std::string& data) {
    std::string out;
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

std::string decode(std::string_view text) {
    std::string out;
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        if (c == '=')
            break;
        // Old bits run off the top of the 32-bit value harmlessly, since at most the low 12 are
        // still needed.
        bits = bits << 6 | static_cast<uint32_t>(alphabet.find(c));
        if ((count += 6) >= 8)
            out += static_cast<char>((bits >> (count -= 8)) & 0xFF);
    }
    return out;
}

// An image as libchafa writes it: the keys, then chunks of 4096 base64 bytes, then m=0 alone.
std::string chafaStyle(const std::string& pixels, int width, int height) {
    std::string out = "\x1b[1;7H\x1b_Ga=T,i=1,f=32,s=" + std::to_string(width) +
                      ",v=" + std::to_string(height) + ",c=10,r=5,C=1,q=2,m=1\x1b\\";
    const std::string text = encode(pixels);
    // substr stops at the end of the text, so the last chunk may be shorter than 4096.
    for (size_t i = 0; i < text.size(); i += 4096)
        out += "\x1b_Gm=1;" + text.substr(i, 4096) + "\x1b\\";
    return out + "\x1b_Gm=0\x1b\\after";
}

struct Sent {
    std::string before, keys, data, after;
    std::vector<size_t> chunks;
    bool lastEnds = false;
};

// The commands of a compressed image: the first one's keys, every chunk's size, the data.
Sent parse(const std::string& out) {
    Sent s;
    size_t at = out.find("\x1b_G");
    s.before = out.substr(0, at);
    std::string text;
    while (at != std::string::npos && out.compare(at, 3, "\x1b_G") == 0) {
        const size_t end = out.find("\x1b\\", at);
        const std::string command = out.substr(at + 3, end - at - 3);
        const size_t semicolon = command.find(';');
        if (s.keys.empty())
            s.keys = command.substr(0, semicolon);
        // The size of the payload alone, without the keys and the semicolon, because the 4096
        // limit is checked against that.
        s.chunks.push_back(command.size() - semicolon - 1);
        text += command.substr(semicolon + 1);
        // Overwritten by each command, so the last one decides. Base64 has '=' only as padding at
        // its end, so a payload cannot contain "m=0" itself.
        s.lastEnds = command.find("m=0") != std::string::npos;
        at = end + 2;
    }
    s.after = out.substr(at);
    const std::string packed = decode(text);
    // 4 MiB is ample: the largest case is 200x100 RGB pixels, 60000 bytes. If inflating fails,
    // data stays empty and the pixel comparison fails.
    std::string raw(1 << 22, '\0');
    uLongf size = static_cast<uLongf>(raw.size());
    uLong taken = static_cast<uLong>(packed.size());
    // The payload is the stream and nothing after it.
    if (uncompress2(reinterpret_cast<Bytef*>(raw.data()), &size,
                    reinterpret_cast<const Bytef*>(packed.data()), &taken) == Z_OK &&
        taken == packed.size())
        s.data = raw.substr(0, size);
    return s;
}

TEST(KittyCompression, PixelsGoZlibCompressedAndOpaqueOnesAsRgb) {
    std::mt19937 random(18);
    struct Case {
        const char* what;
        int width, height;
        bool opaque;
    };
    const Case cases[] = {
        {"one chunk", 4, 2, true},
        {"many chunks, noise", 200, 100, true},
        {"a pixel not opaque keeps the alpha", 4, 2, false},
    };
    // Random bytes hardly shrink, so the 200x100 case still needs about 80000 base64 characters,
    // some twenty chunks. In the last case only the fourth pixel has alpha 0x80, which is enough
    // to require f=32.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string rgba, rgb;
        for (int i = 0; i < c.width * c.height; ++i) {
            const std::string pixel{static_cast<char>(random()), static_cast<char>(random()),
                                    static_cast<char>(random())};
            rgb += pixel;
            rgba += pixel + static_cast<char>(c.opaque || i != 3 ? 0xFF : 0x80);
        }
        const std::optional<std::string> out =
            frontend::compressKittyImage(chafaStyle(rgba, c.width, c.height));
        ASSERT_TRUE(out);
        const Sent s = parse(*out);
        EXPECT_EQ(s.before, "\x1b[1;7H");
        EXPECT_EQ(s.after, "after");
        EXPECT_TRUE(s.keys.starts_with("a=T,i=1,")) << s.keys << ": the id stays where it was";
        EXPECT_NE(s.keys.find(",o=z,"), std::string::npos) << s.keys;
        EXPECT_NE(s.keys.find(c.opaque ? "f=24" : "f=32"), std::string::npos) << s.keys;
        EXPECT_EQ(s.data, c.opaque ? rgb : rgba);
        EXPECT_TRUE(s.lastEnds);
        for (size_t k = 0; k < s.chunks.size(); ++k) {
            EXPECT_LE(s.chunks[k], 4096u);
            if (k + 1 < s.chunks.size()) {
                EXPECT_EQ(s.chunks[k], 4096u) << "only the last chunk is short";
            }
        }
    }
}

TEST(KittyCompression, AnythingElseIsLeftAsItIs) {
    const std::string pixels(16, '\xFF');
    const std::string image = chafaStyle(pixels, 2, 2);
    // The image ends in 13 bytes, the m=0 command and "after"; cutting 12 leaves just that
    // command's ESC, so the transmission is never closed.
    const std::string cases[] = {
        "plain text",
        image.substr(0, image.size() - 12),                      // cut before its end
        "\x1b_Ga=T,f=32,s=1,v=1,m=1\x1b\\\x1b_Gm=0;A*A=\x1b\\",  // not base64
        "\x1b_Ga=T,f=32,s=1,v=1,m=1\x1b\\\x1b_Gm=0\x1b\\",       // no pixels
        "\x1b_Ga=T,f=32,s=1,v=1,o=z,m=0;AAAA\x1b\\",             // compressed already
    };
    for (const std::string& c : cases)
        EXPECT_EQ(frontend::compressKittyImage(c), std::nullopt) << c;
}

}  // namespace
