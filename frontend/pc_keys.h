#pragma once
#include <cstdint>
#include <optional>

#include "machine/core/front_panel.h"

namespace frontend {

// What the PC keyboard and its BIOS make of a key: character code, scan code (US layout,
// enhanced keyboard) and the modifiers held. Terminals tell us the key and the modifiers;
// these functions give the keystroke a PC program would have read.

enum class CursorKey : uint8_t { Home, Up, PgUp, Left, Right, End, Down, PgDn, Ins, Del };

// Modifier flags as terminals report them, turned into KeyFlags.
uint8_t modifierFlags(bool shift, bool alt, bool ctrl);

// A character typed as it is, with Shift when the US layout needs it for this character.
// Codes without a key of their own (from a UTF-8 character) get scan code 0.
machine::KeyStroke typedKey(uint8_t ch);

// A control byte from the terminal: Enter, Tab, Backspace, Esc and Ctrl+letter.
machine::KeyStroke controlKey(uint8_t code);

// Keys with modifiers; nothing where the PC has no such key.
std::optional<machine::KeyStroke> altKey(uint8_t ch);
std::optional<machine::KeyStroke> ctrlKey(uint8_t ch);

// Keys of the cursor block; with Shift alone the BIOS gives the plain scan code.
machine::KeyStroke cursorKey(CursorKey key, uint8_t flags);

// F1 to F12.
machine::KeyStroke functionKey(int number, uint8_t flags);

// Enter, Tab, Backspace and Esc with modifiers, as terminals report them in CSI u form.
machine::KeyStroke editingKey(uint8_t code, uint8_t flags);

}  // namespace frontend
