#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace tui {

// The ten characters of a frame, in this order: top-left corner, top edge, top-right corner,
// left edge, right tee of a title bar's line, bottom-right corner, bottom-left corner, left tee
// of a title bar's line, right edge, bottom edge.
struct FrameChars {
    enum Piece : uint8_t {
        topLeft,
        topEdge,
        topRight,
        leftEdge,
        titleRightTee,
        bottomRight,
        bottomLeft,
        titleLeftTee,
        rightEdge,
        bottomEdge,
    };
    std::array<char, 10> chars;

    char operator[](Piece piece) const { return chars[piece]; }
};

// Frame styles 1 to 5 (code page 437): single, double, double sides, double top and bottom,
// and a mixed one.
inline constexpr std::array<std::string_view, 5> frameSets{
    "\xDA\xC4\xBF\xB3\xB4\xD9\xC0\xC3\xB3\xC4", "\xC9\xCD\xBB\xBA\xB9\xBC\xC8\xCC\xBA\xCD",
    "\xD6\xC4\xB7\xBA\xB6\xBD\xD3\xC7\xBA\xC4", "\xD5\xCD\xB8\xB3\xB5\xBE\xD4\xC6\xB3\xCD",
    "\xDA\xC4\xB7\xB3\xB5\xBC\xD4\xC6\xBA\xCD",
};

// Style 0 is a frame of spaces, 6 a title-bar box (no frame set), and any other value a frame
// made of that one character.
inline constexpr uint8_t spaceFrameStyle = 0;
inline constexpr uint8_t titleBarStyle = 6;

// The codes a title may begin with: horizontal "<" left, "+" centre, ">" right; line "^" top
// edge, "|" a title line of its own under the top edge, "_" bottom edge.
inline constexpr std::string_view titleCodes = "<+>^|_";
inline constexpr std::string_view alignmentCodes = titleCodes.substr(0, 3);
inline constexpr std::string_view lineCodes = titleCodes.substr(3, 3);

// The characters of any style but the title bar.
FrameChars frameCharsOf(uint8_t style);

}  // namespace tui
