#pragma once
#include <cstdint>

#include "machine/video/adapter.h"

namespace machine {

// Input status bits of the CRT controller.
constexpr uint8_t statusDisplayDisabled = 0x01;  // horizontal or vertical blanking
constexpr uint8_t statusVerticalRetrace = 0x08;
constexpr uint8_t statusHerculesRetrace = 0x80;  // Hercules: high during the vertical retrace

// The status port's value at machine time `us`: the beam runs through frames of scan lines,
// the last part of each frame is the vertical retrace, the last part of each line the
// horizontal one.
uint8_t crtStatus(const AdapterTraits& traits, uint64_t us);

}  // namespace machine
