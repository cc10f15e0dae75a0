#pragma once
#include <cstdint>
#include <string_view>

namespace tui {

// A block of text cells (character byte, then attribute byte) as the primitives see it: where
// it starts, how long a row is, and how many cells it holds in all.
struct CellMemory {
    uint8_t* base = nullptr;
    uint8_t rowLength = 0;
    uint32_t cellCount = 0;
};

// A cell is its character byte, then its attribute byte.
constexpr int bytesPerCell = 2;

// The size of a cell memory of width x depth cells.
constexpr uint32_t cellMemoryBytes(uint8_t width, uint8_t depth) {
    return uint32_t{width} * depth * bytesPerCell;
}

// The cell in column x, row y (both from 1) lies 2 * (rowLength * (y - 1) + (x - 1)) bytes
// from the start.
uint8_t* cellAddress(uint8_t* base, int rowLength, int x, int y);

// From cell (x, y) on, one cell per character, running on into the next row at a row's end.
// Nothing is clipped to rows or windows; only the cells that lie inside the memory are
// written, so a run that would pass its end stops at the last cell.
void putText(const CellMemory& memory, uint8_t x, uint8_t y, uint8_t attr, std::string_view text);
// The same, writing the character bytes only; the attributes stay.
void putChars(const CellMemory& memory, uint8_t x, uint8_t y, std::string_view text);
// The attributes of count cells from (x, y).
void putAttr(const CellMemory& memory, uint8_t x, uint8_t y, uint8_t attr, uint16_t count);

// count cells from source to destination. With snowCheck on, the first waits for the retrace
// before it reads each cell (for copies out of the display), the second before it writes each
// cell (for copies into it).
void copyCellsReadSynced(const void* source, void* destination, uint16_t count);
void copyCellsWriteSynced(const void* source, void* destination, uint16_t count);

}  // namespace tui
