#include "tui/screen/frame_sets.h"

namespace tui {

FrameChars frameCharsOf(uint8_t style) {
    FrameChars frame{};
    if (style >= 1 && style <= frameSets.size()) {
        const std::string_view set = frameSets[style - 1u];
        for (size_t i = 0; i < frame.chars.size(); ++i)
            frame.chars[i] = set[i];
        return frame;
    }
    const char ch = style == spaceFrameStyle ? ' ' : static_cast<char>(style);
    frame.chars.fill(ch);
    return frame;
}

}  // namespace tui
