#include "tui/screen/cell_primitives.h"

#include <cstring>

#include "tui/screen/retrace_wait.h"

namespace tui {

namespace {

constexpr int64_t bytesPerCell = 2;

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

void writeByte(uint8_t* target, uint8_t value) {
    if (!snowCheck) {
        *target = value;
        return;
    }
    waitForRetrace();
    *target = value;
    retraceAccessDone();
}

}  // namespace

uint8_t* cellAddress(uint8_t* base, uint8_t rowLength, uint8_t x, uint8_t y) {
    return base + bytesPerCell * (int64_t{rowLength} * (int64_t{y} - 1) + (int64_t{x} - 1));
}

void putText(const CellMemory& memory, uint8_t x, uint8_t y, uint8_t attr, std::string_view text) {
    const Run run = clipRun(memory, x, y, static_cast<int64_t>(text.size()));
    uint8_t* cell = cellAt(memory, run.first);
    for (int64_t i = 0; i < run.count; ++i, cell += bytesPerCell) {
        const auto ch = static_cast<uint8_t>(text[static_cast<size_t>(run.skip + i)]);
        if (!snowCheck) {
            cell[0] = ch;
            cell[1] = attr;
            continue;
        }
        waitForRetrace();
        cell[0] = ch;
        cell[1] = attr;
        retraceAccessDone();
    }
}

void putChars(const CellMemory& memory, uint8_t x, uint8_t y, std::string_view text) {
    const Run run = clipRun(memory, x, y, static_cast<int64_t>(text.size()));
    uint8_t* cell = cellAt(memory, run.first);
    for (int64_t i = 0; i < run.count; ++i, cell += bytesPerCell)
        writeByte(cell, static_cast<uint8_t>(text[static_cast<size_t>(run.skip + i)]));
}

void putAttr(const CellMemory& memory, uint8_t x, uint8_t y, uint8_t attr, uint16_t count) {
    const Run run = clipRun(memory, x, y, count);
    uint8_t* cell = cellAt(memory, run.first);
    for (int64_t i = 0; i < run.count; ++i, cell += bytesPerCell)
        writeByte(cell + 1, attr);
}

void copyCellsReadSynced(const void* source, void* destination, uint16_t count) {
    const auto* from = static_cast<const uint8_t*>(source);
    auto* to = static_cast<uint8_t*>(destination);
    if (count == 0)
        return;
    if (!snowCheck) {
        std::memmove(to, from, size_t{count} * bytesPerCell);
        return;
    }
    for (uint16_t i = 0; i < count; ++i, from += bytesPerCell, to += bytesPerCell) {
        waitForRetrace();
        const uint8_t ch = from[0];
        const uint8_t attr = from[1];
        retraceAccessDone();
        to[0] = ch;
        to[1] = attr;
    }
}

void copyCellsWriteSynced(const void* source, void* destination, uint16_t count) {
    const auto* from = static_cast<const uint8_t*>(source);
    auto* to = static_cast<uint8_t*>(destination);
    if (count == 0)
        return;
    if (!snowCheck) {
        std::memmove(to, from, size_t{count} * bytesPerCell);
        return;
    }
    for (uint16_t i = 0; i < count; ++i, from += bytesPerCell, to += bytesPerCell) {
        const uint8_t ch = from[0];
        const uint8_t attr = from[1];
        waitForRetrace();
        to[0] = ch;
        to[1] = attr;
        retraceAccessDone();
    }
}

}  // namespace tui
