#pragma once
#include <cstdint>
#include <functional>

#include "machine/core/front_panel.h"

namespace frontend {

// How the terminal is told a colour: exactly (24-bit SGR) or as the nearest entry of the
// xterm 256-colour palette.
enum class ColourDepth : uint8_t { TrueColour, Xterm256 };

// Environment lookup, getenv by default; tests pass their own.
using EnvLookup = std::function<const char*(const char*)>;

// The variable that overrides the guess: "24bit" (or "truecolor") or "256".
constexpr const char* colourDepthVariable = "CREW_COLOURS";

// The terminal's colour depth as the environment tells it: the override, then COLORTERM,
// then what TERM and the terminal's own variables say about known 24-bit terminals. Anything
// else gets 256 colours, which every colour terminal of today can show.
ColourDepth detectColourDepth(const EnvLookup& env);
ColourDepth detectColourDepth();

// The xterm palette entry (16-255, leaving out the 16 system colours whose look each terminal
// chooses itself) that comes closest to a colour, and the colour of an entry.
uint8_t nearestXterm256(machine::Rgb c);
machine::Rgb xterm256Colour(uint8_t index);

}  // namespace frontend
