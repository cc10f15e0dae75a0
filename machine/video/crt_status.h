#pragma once
#include <cstdint>

#include "machine/video/adapter.h"

namespace machine {

// Input status bits of the CRT controller.
constexpr uint8_t statusDisplayDisabled = 0x01;  // horizontal or vertical blanking
constexpr uint8_t statusVerticalRetrace = 0x08;
// Hercules: the vertical sync, low during the vertical retrace and high for the rest of the
// frame; the monochrome adapter leaves the bit low.
constexpr uint8_t statusHerculesSync = 0x80;

// The status port's value at machine time `us`: the beam runs through frames of scan lines,
// the last part of each frame is the vertical retrace, the last part of each line the
// horizontal one.
uint8_t crtStatus(const AdapterTraits& traits, uint64_t us);

}  // namespace machine
