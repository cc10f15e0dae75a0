#pragma once
#include <cstdint>

namespace tui {

// The program's only way to the mouse driver (interrupt 33h). Every position that leaves this
// object is a 1-based text cell. Without a driver every operation does nothing and the
// queries give the neutral answers their comments name.
class MouseDevice {
  public:
    // Driver button numbers for pressInfo and releaseInfo.
    static constexpr uint16_t leftButton = 0;
    static constexpr uint16_t rightButton = 1;
    static constexpr uint16_t middleButton = 2;

    // Finds the driver and resets it; the cursor starts hidden.
    void init();

    bool present() const { return driverPresent; }
    uint8_t buttonCount() const { return buttons; }

    // The visible flag is not a nesting counter: the driver is called only when it changes, so
    // one hideCursor always hides a cursor that any number of showCursor calls showed.
    void showCursor();
    void hideCursor();
    bool cursorVisible() const { return visible; }

    // The cursor's cell; left as it was without a driver.
    void position(uint8_t& column, uint8_t& row) const;
    // Buttons down and the cursor's cell; no buttons at (1, 1) without a driver.
    void status(bool& left, bool& middle, bool& right, uint8_t& column, uint8_t& row) const;
    // Presses (releases) of one button since the driver last told, low byte of the count, and
    // the cell of the last one. Asking clears the driver's count. Only with a driver present.
    uint8_t pressInfo(uint16_t button, uint8_t& column, uint8_t& row) const;
    uint8_t releaseInfo(uint16_t button, uint8_t& column, uint8_t& row) const;
    // Whether the shown cursor lies in the cell rectangle, edges included.
    bool cursorInZone(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) const;

  private:
    uint8_t countInfo(uint16_t function, uint16_t button, uint8_t& column, uint8_t& row) const;

    bool driverPresent;
    uint8_t buttons;
    uint16_t driverInterrupt;
    bool visible;
};

// Made by startMouse on the run-time heap (after caseConverter, before keyInput).
extern MouseDevice* mouse;
void startMouse();

}  // namespace tui
