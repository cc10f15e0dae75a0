#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "frontend/terminal_profile.h"
#include "machine/core/front_panel.h"

namespace frontend {

using TextColours = std::array<machine::Rgb, 16>;

// The terminal's colour slot (ANSI order: black, red, green, yellow, blue, magenta, cyan,
// white, then the bright ones) that shows a PC text colour (black, blue, green, cyan, red,
// magenta, brown, light grey, then the bright ones).
uint8_t slotOf(uint8_t pcColour);

// The commands that make the terminal's slots hold these colours: only the slots whose colour
// differs from what they hold now, or every slot when that is not known. One slot a command:
// st takes only the first of several in one.
std::string setSlots(PaletteControl control, const TextColours& wanted,
                     const std::optional<TextColours>& held);

// One slot back as it was: set to the colour read from it before, or, where nothing was read,
// reset to the terminal's own colour (OSC 104 with the slot's number; a bare OSC 104 would reset
// all of them, and some terminals ignore it).
std::string restoreSlot(PaletteControl control, int slot, const std::optional<SlotColour>& before);

// The 16 slots back as they were before the program (profile.slotsBefore); the Linux console,
// which tells nothing, gets its own palette back.
std::string restoreSlots(const TerminalProfile& profile);

}  // namespace frontend
