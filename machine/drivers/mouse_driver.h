#pragma once
#include <cstdint>

namespace machine {

class Machine;

// The mouse driver behind interrupt 33h. The front end (or a test script) reports what the
// physical mouse does; the program asks through the interrupt.
class MouseDriver {
  public:
    virtual ~MouseDriver() = default;
    virtual bool installed() const = 0;
    // Whether the program shows the driver's cursor (function 1 without a pending hide): the
    // program wants the mouse then, and the front end reports it only while this holds.
    virtual bool cursorShown() const = 0;
    // The pointer moved to a text cell (0-based column and row).
    virtual void moveToCell(uint8_t column, uint8_t row) = 0;
    // Button states changed: bit 0 left, bit 1 right, bit 2 middle.
    virtual void setButtons(uint8_t buttons) = 0;
    // The driver's text cursor is drawn into video memory; the machine calls this when video
    // memory may have been rewritten underneath it (mode set), so it saves the cell afresh.
    virtual void videoReset() {}
};

// Where an installed driver's interrupt 33h vector points: a handler entry in a segment that
// nothing else of the machine uses.
constexpr uint16_t mouseDriverSegment = 0xD000;
constexpr uint16_t mouseDriverEntry = 0x0000;

}  // namespace machine
