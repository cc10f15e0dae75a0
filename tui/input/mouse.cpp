#include "tui/input/mouse.h"

#include "runtime/heap.h"
#include "runtime/system.h"

namespace tui {

MouseDevice* mouse = nullptr;

namespace {

constexpr uint16_t mouseInterrupt = 0x33;
constexpr uint16_t vectorAddress = mouseInterrupt * 4;
constexpr uint8_t iretOpcode = 0xCF;

constexpr uint16_t resetDriver = 0;
constexpr uint16_t showPointer = 1;
constexpr uint16_t hidePointer = 2;
constexpr uint16_t readPointer = 3;
constexpr uint16_t readPresses = 5;
constexpr uint16_t readReleases = 6;

constexpr uint16_t leftBit = 0x1;
constexpr uint16_t rightBit = 0x2;
constexpr uint16_t middleBit = 0x4;

// The driver counts in virtual pixels, 8 to a text cell in both directions.
uint8_t cellOf(uint16_t pixels) {
    return static_cast<uint8_t>(pixels / 8 + 1);
}

uint16_t readWord(uint16_t segment, uint16_t offset) {
    const uint8_t* p = rt::realPtr(segment, offset);
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// A vector that is nil or points at a bare IRET has no driver behind it; calling it would
// hang (nil) or answer nothing.
bool driverVectorSet() {
    const uint16_t offset = readWord(0, vectorAddress);
    const uint16_t segment = readWord(0, vectorAddress + 2);
    if (segment == 0 && offset == 0)
        return false;
    return *rt::realPtr(segment, offset) != iretOpcode;
}

}  // namespace

void MouseDevice::init() {
    buttons = 0;
    driverInterrupt = mouseInterrupt;
    visible = false;
    driverPresent = false;
    if (!driverVectorSet())
        return;

    rt::Registers probe;
    probe.ax = resetDriver;
    rt::intr(static_cast<uint8_t>(driverInterrupt), probe);
    driverPresent = probe.ax != 0;
    if (!driverPresent)
        return;

    rt::Registers reset;
    reset.ax = resetDriver;
    rt::intr(static_cast<uint8_t>(driverInterrupt), reset);
    buttons = reset.bl();
    visible = false;  // a reset hides the driver's cursor
}

void MouseDevice::showCursor() {
    if (!driverPresent || visible)
        return;
    rt::Registers r;
    r.ax = showPointer;
    rt::intr(static_cast<uint8_t>(driverInterrupt), r);
    visible = true;
}

void MouseDevice::hideCursor() {
    if (!driverPresent || !visible)
        return;
    rt::Registers r;
    r.ax = hidePointer;
    rt::intr(static_cast<uint8_t>(driverInterrupt), r);
    visible = false;
}

void MouseDevice::position(uint8_t& column, uint8_t& row) const {
    if (!driverPresent)
        return;
    rt::Registers r;
    r.ax = readPointer;
    rt::intr(static_cast<uint8_t>(driverInterrupt), r);
    column = cellOf(r.cx);
    row = cellOf(r.dx);
}

void MouseDevice::status(bool& left, bool& middle, bool& right, uint8_t& column,
                         uint8_t& row) const {
    if (!driverPresent) {
        left = middle = right = false;
        column = row = 1;
        return;
    }
    rt::Registers r;
    r.ax = readPointer;
    rt::intr(static_cast<uint8_t>(driverInterrupt), r);
    left = (r.bx & leftBit) != 0;
    middle = (r.bx & middleBit) != 0;
    right = (r.bx & rightBit) != 0;
    column = cellOf(r.cx);
    row = cellOf(r.dx);
}

uint8_t MouseDevice::pressInfo(uint16_t button, uint8_t& column, uint8_t& row) const {
    return countInfo(readPresses, button, column, row);
}

uint8_t MouseDevice::releaseInfo(uint16_t button, uint8_t& column, uint8_t& row) const {
    return countInfo(readReleases, button, column, row);
}

// Callers ask only with a driver present; without one there is nothing to count, and calling
// through the vector could reach no driver at all.
uint8_t MouseDevice::countInfo(uint16_t function, uint16_t button, uint8_t& column,
                               uint8_t& row) const {
    if (!driverPresent)
        return 0;
    rt::Registers r;
    r.ax = function;
    r.bx = button;
    rt::intr(static_cast<uint8_t>(driverInterrupt), r);
    column = cellOf(r.cx);
    row = cellOf(r.dx);
    return r.bl();
}

bool MouseDevice::cursorInZone(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) const {
    if (!driverPresent || !visible)
        return false;
    uint8_t column = 0, row = 0;
    position(column, row);
    return x1 <= column && column <= x2 && y1 <= row && row <= y2;
}

void startMouse() {
    mouse = rt::make<MouseDevice>();
    mouse->init();
}

}  // namespace tui
