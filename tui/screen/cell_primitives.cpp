#include "tui/screen/cell_primitives.h"

#include <cstring>

#include "tui/screen/retrace_wait.h"

namespace tui {

namespace {

// The part of a run of `length` cells from cell index `first` that lies inside the memory.
struct Run {
    int64_t first;  // cell index of the first cell written
    int64_t skip;   // leading items of the run that fall before the memory
    int64_t count;  // cells written
};

Run clipRun(const CellMemory& memory, uint8_t x, uint8_t y, int64_t length) {
    const int64_t start = int64_t{memory.rowLength} * (int64_t{y} - 1) + (int64_t{x} - 1);
    int64_t first = start < 0 ? 0 : start;
    int64_t end = start + length;
    if (end > memory.cellCount)
        end = memory.cellCount;
    if (memory.base == nullptr || end <= first)
        return {0, 0, 0};
    return {first, first - start, end - first};
}

uint8_t* cellAt(const CellMemory& memory, int64_t index) {
    return memory.base + index * bytesPerCell;
}

// One access to a cell, with the retrace wait before it when snowCheck asks for one.
template <class Access>
void accessCell(Access access) {
    if (!snowCheck) {
        access();
        return;
    }
    waitForRetrace();
    access();
    retraceAccessDone();
}

// count cells, ascending. Only the side that touches the display waits for the retrace: the
// reads of a copy out of it, or the writes of a copy into it.
void copyCells(const void* source, void* destination, uint16_t count, bool waitBeforeRead) {
    const auto* from = static_cast<const uint8_t*>(source);
    auto* to = static_cast<uint8_t*>(destination);
    if (count == 0)
        return;
    if (!snowCheck) {
        std::memmove(to, from, size_t{count} * bytesPerCell);
        return;
    }
    for (uint16_t i = 0; i < count; ++i, from += bytesPerCell, to += bytesPerCell) {
        uint8_t ch = 0, attr = 0;
        const auto read = [&] {
            ch = from[0];
            attr = from[1];
        };
        const auto write = [&] {
            to[0] = ch;
            to[1] = attr;
        };
        if (waitBeforeRead) {
            accessCell(read);
            write();
        } else {
            read();
            accessCell(write);
        }
    }
}

}  // namespace

uint8_t* cellAddress(uint8_t* base, int rowLength, int x, int y) {
    return base + bytesPerCell * (int64_t{rowLength} * (y - 1) + (x - 1));
}

namespace {

// Stores the characters of the text one cell after another from (x, y), as far as the memory
// reaches.
template <class Store>
void putEachChar(const CellMemory& memory, uint8_t x, uint8_t y, std::string_view text,
                 Store store) {
    const Run run = clipRun(memory, x, y, static_cast<int64_t>(text.size()));
    uint8_t* cell = cellAt(memory, run.first);
    for (int64_t i = 0; i < run.count; ++i, cell += bytesPerCell) {
        const auto ch = static_cast<uint8_t>(text[static_cast<size_t>(run.skip + i)]);
        accessCell([&] { store(cell, ch); });
    }
}

}  // namespace

void putText(const CellMemory& memory, uint8_t x, uint8_t y, uint8_t attr, std::string_view text) {
    putEachChar(memory, x, y, text, [attr](uint8_t* cell, uint8_t ch) {
        cell[0] = ch;
        cell[1] = attr;
    });
}

void putChars(const CellMemory& memory, uint8_t x, uint8_t y, std::string_view text) {
    putEachChar(memory, x, y, text, [](uint8_t* cell, uint8_t ch) { cell[0] = ch; });
}

void putAttr(const CellMemory& memory, uint8_t x, uint8_t y, uint8_t attr, uint16_t count) {
    const Run run = clipRun(memory, x, y, count);
    uint8_t* cell = cellAt(memory, run.first);
    for (int64_t i = 0; i < run.count; ++i, cell += bytesPerCell)
        accessCell([&] { cell[1] = attr; });
}

void copyCellsReadSynced(const void* source, void* destination, uint16_t count) {
    copyCells(source, destination, count, true);
}

void copyCellsWriteSynced(const void* source, void* destination, uint16_t count) {
    copyCells(source, destination, count, false);
}

}  // namespace tui
