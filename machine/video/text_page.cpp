#include "machine/video/text_page.h"

#include "machine/core/machine.h"
#include "machine/video/video_adapter.h"

namespace machine {

namespace {

constexpr uint32_t addressCounterMask = 0x7FFF;

TextAttributeLook colourAttribute(uint8_t attr, bool blinking) {
    TextAttributeLook look;
    look.fg = attr & 0x0F;
    look.bg = static_cast<uint8_t>((attr >> 4) & (blinking ? 0x07 : 0x0F));
    look.blink = blinking && (attr & 0x80) != 0;
    return look;
}

TextAttributeLook monochromeAttribute(uint8_t attr, bool blinking) {
    constexpr uint8_t black = 0, dim = 8, normal = 7, bright = 15;
    const int foreground = attr & 0x07, background = (attr >> 4) & 0x07;
    const bool intense = (attr & 0x08) != 0;
    const bool bit7 = (attr & 0x80) != 0;
    TextAttributeLook look;
    look.blink = blinking && bit7;
    if (background == 7 && foreground == 0) {
        look.fg = intense ? dim : black;
        look.bg = !blinking && bit7 ? bright : normal;
    } else if (background == 0 && foreground == 0) {
        look.fg = look.bg = black;
    } else {
        look.fg = intense ? bright : normal;
        look.bg = black;
        look.underline = foreground == 1;
    }
    return look;
}

}  // namespace

void readVisibleTextPage(const Machine& m, std::vector<uint8_t>& into) {
    const BiosVideoMirror& v = m.video();
    // Without memory at the text segment (no adapter) nothing shows.
    const bool shown =
        !v.graphics && m.videoAdapter().memoryMap().present(linearAddress(v.textSegment(), 0));
    into.resize(shown ? static_cast<size_t>(v.columns * v.rows * 2) : 0);
    for (size_t i = 0; i < into.size(); ++i)
        into[i] = m.peek8(linearAddress(
            v.textSegment(),
            static_cast<uint16_t>((v.pageStart + static_cast<uint32_t>(i)) & addressCounterMask)));
}

TextAttributeLook decodeTextAttribute(uint8_t attr, bool blinking, bool monochrome) {
    return monochrome ? monochromeAttribute(attr, blinking) : colourAttribute(attr, blinking);
}

}  // namespace machine
