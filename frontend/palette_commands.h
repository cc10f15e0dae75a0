#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "frontend/terminal_profile.h"
#include "machine/video/palette.h"

namespace frontend {

using TextColours = std::array<machine::Rgb, 16>;

// The terminal's colour slot (ANSI order: black, red, green, yellow, blue, magenta, cyan,
// white, then the bright ones) that shows a PC text colour (black, blue, green, cyan, red,
// magenta, brown, light grey, then the bright ones).
uint8_t slotOf(uint8_t pcColour);

// The commands that make the terminal's slots hold these colours: only the slots whose colour
// differs from what they hold now, or every slot when that is not known.
std::string setSlots(PaletteControl control, const TextColours& wanted,
                     const std::optional<TextColours>& held);

// The terminal's own palette back.
std::string resetSlots(PaletteControl control);

}  // namespace frontend
