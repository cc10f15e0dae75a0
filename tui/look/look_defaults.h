#pragma once
#include <cstdint>

#include "tui/input/input_codes.h"

namespace tui {

// What every new window looks like and which keys move windows and end browsing. The colour
// or the monochrome set is chosen once, when the object is made.
class LookDefaults {
  public:
    // Asks displayInfo (which must exist) whether colour may be used.
    void init();

    uint8_t getBorderAttr() const { return borderAttr; }
    uint8_t getBodyAttr() const { return bodyAttr; }
    uint8_t getTitleAttr() const { return titleAttr; }
    uint8_t getIconAttr() const { return iconAttr; }
    InputCode getMoveKey() const { return moveKey; }
    InputCode getFinishKey() const { return finishKey; }
    InputCode getEscapeKey() const { return escapeKey; }

  private:
    uint8_t borderAttr;
    uint8_t bodyAttr;
    uint8_t titleAttr;
    uint8_t iconAttr;
    InputCode moveKey;
    InputCode finishKey;
    InputCode escapeKey;
};

// Made by startLookDefaults, after startDisplayInfo, on the run-time heap.
extern LookDefaults* lookDefaults;
void startLookDefaults();

}  // namespace tui
