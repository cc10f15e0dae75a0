#pragma once
#include <cstdint>

namespace tui {

// The characters scroll bars are drawn with.
class ScrollBarChars {
  public:
    // Arrows at the ends, the thumb (position mark) and the track between the ends.
    void create();

    char upArrow;
    char downArrow;
    char leftArrow;
    char rightArrow;
    char thumb;
    char track;
};

// Made by startScreen on the run-time heap; lives until the program ends.
extern ScrollBarChars* scrollBarChars;

// Where the thumb of item current out of total goes on a track of span cells: an offset from
// the track's first cell, the first item on the first cell and the last on the last. False when
// there is no valid position (current below 1 or beyond total) or no track.
bool thumbOffset(int32_t current, int32_t total, int span, int& offset);

}  // namespace tui
