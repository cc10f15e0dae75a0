#include <algorithm>

#include "machine/bios/video_bios.h"
#include "machine/core/machine.h"
#include "machine/video/video_adapter.h"

// The cursor, the display pages and text output of the video BIOS.

namespace machine {

namespace {
constexpr uint8_t maxPages = 8;
constexpr uint8_t bell = 0x07, backspace = 0x08, lineFeed = 0x0A, carriageReturn = 0x0D;
constexpr uint8_t writeStringMovesCursor = 0x01, writeStringHasAttributes = 0x02;
}  // namespace

uint8_t VideoBios::pages() const {
    const uint16_t pageSize = m_.peek16(bda::pageSize);
    if (mode_ == nullptr || pageSize == 0)
        return 1;
    const uint32_t start = static_cast<uint32_t>(mode_->segment) << 4;
    // The modes at A000h page through a plane's 64 KB (mode 0Dh has eight pages, 10h two); the
    // others through the 32 KB at B800h at the most.
    const uint32_t room = mode_->segment == 0xA000 ? 0x10000 : 0x8000;
    uint32_t bytes = 0;
    while (bytes < room && adapter_.memoryMap().present(start + bytes))
        bytes += 0x800;
    return static_cast<uint8_t>(std::clamp<uint32_t>(bytes / pageSize, 1, maxPages));
}

uint8_t VideoBios::lastColumn() const {
    return static_cast<uint8_t>(m_.peek16(bda::columns) - 1);
}

uint8_t VideoBios::lastRow() const {
    return static_cast<uint8_t>(adapter_.state().rows - 1);
}

uint32_t VideoBios::cellAddress(uint8_t page, uint8_t column, uint8_t row) const {
    const uint32_t segment = mode_ != nullptr ? mode_->segment : adapter_.state().textSegment();
    const uint32_t offset = page * static_cast<uint32_t>(m_.peek16(bda::pageSize)) +
                            (row * static_cast<uint32_t>(m_.peek16(bda::columns)) + column) * 2;
    // The adapter's address counter wraps at 32 KiB.
    return linearAddress(static_cast<uint16_t>(segment), static_cast<uint16_t>(offset & 0x7FFF));
}

void VideoBios::mirrorCursor() {
    BiosVideoMirror& v = adapter_.biosMirror();
    const uint8_t page = m_.peek8(bda::activePage) % maxPages;
    v.cursorColumn = cursorColumn(page);
    v.cursorRow = cursorRow(page);
}

void VideoBios::setCursorShape(uint16_t shape) {
    m_.poke16(bda::cursorShape, shape);
    BiosVideoMirror& v = adapter_.biosMirror();
    v.cursorStart = static_cast<uint8_t>((shape >> 8) & 0x3F);
    v.cursorEnd = static_cast<uint8_t>(shape & 0x1F);
}

// The position is not clipped: a program may park the cursor below the last row to hide it.
void VideoBios::setCursorPosition(uint8_t page, uint8_t column, uint8_t row) {
    if (page >= maxPages)
        return;
    m_.poke8(bda::cursorPositions + page * 2u, column);
    m_.poke8(bda::cursorPositions + page * 2u + 1, row);
    if (page == m_.peek8(bda::activePage))
        mirrorCursor();
}

uint8_t VideoBios::cursorColumn(uint8_t page) const {
    return m_.peek8(bda::cursorPositions + (page % maxPages) * 2u);
}

uint8_t VideoBios::cursorRow(uint8_t page) const {
    return m_.peek8(bda::cursorPositions + (page % maxPages) * 2u + 1);
}

bool VideoBios::selectPage(uint8_t page) {
    if (page >= pages())
        return false;
    const auto start = static_cast<uint16_t>(page * m_.peek16(bda::pageSize));
    m_.poke8(bda::activePage, page);
    m_.poke16(bda::pageStart, start);
    BiosVideoMirror& v = adapter_.biosMirror();
    v.activePage = page;
    v.pageStart = start;
    mirrorCursor();
    return true;
}

void VideoBios::scrollWindow(uint8_t page, int lines, uint8_t top, uint8_t left, uint8_t bottom,
                             uint8_t right, uint8_t attribute) {
    bottom = std::min(bottom, lastRow());
    right = std::min(right, lastColumn());
    if (top > bottom || left > right || !textInMemory())
        return;
    const int height = bottom - top + 1;
    const int shift = (lines == 0 || std::abs(lines) >= height) ? height : std::abs(lines);
    const bool up = lines >= 0;
    const uint32_t rowBytes = (right - left + 1) * 2u;
    for (int i = 0; i < height; ++i) {
        // Moving up takes rows from the top down, moving down from the bottom up, so that no
        // row is overwritten before it has been copied.
        const int row = up ? top + i : bottom - i;
        const int from = up ? row + shift : row - shift;
        uint8_t* to = m_.linear(cellAddress(page, left, static_cast<uint8_t>(row)));
        if (from >= top && from <= bottom) {
            const uint8_t* src = m_.linear(cellAddress(page, left, static_cast<uint8_t>(from)));
            std::copy(src, src + rowBytes, to);
        } else {
            for (uint32_t b = 0; b < rowBytes; b += 2) {
                to[b] = ' ';
                to[b + 1] = attribute;
            }
        }
    }
}

void VideoBios::scroll(const Registers& r, bool up) {
    const int lines = up ? r.al() : -static_cast<int>(r.al());
    scrollWindow(m_.peek8(bda::activePage), r.al() == 0 ? 0 : lines, r.ch(), r.cl(), r.dh(), r.dl(),
                 r.bh());
}

void VideoBios::readCell(Registers& r) {
    const uint8_t page = r.bh() % maxPages;
    if (!textInMemory()) {
        r.setAl(0);  // no glyph recognised
        return;
    }
    const uint32_t a = cellAddress(page, cursorColumn(page), cursorRow(page));
    r.setAl(m_.peek8(a));
    r.setAh(m_.peek8(a + 1));
}

void VideoBios::writeCells(const Registers& r, bool withAttribute) {
    const uint8_t page = r.bh() % maxPages;
    const uint8_t columns = static_cast<uint8_t>(m_.peek16(bda::columns));
    const uint32_t position = cursorRow(page) * static_cast<uint32_t>(columns) + cursorColumn(page);
    const uint32_t cells = static_cast<uint32_t>(adapter_.state().rows) * columns;
    if (position >= cells || !textInMemory())
        return;
    // A count past the end of the page stops there rather than spill into the next page.
    const uint32_t count = std::min<uint32_t>(r.cx, cells - position);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t p = position + i;
        const uint32_t a =
            cellAddress(page, static_cast<uint8_t>(p % columns), static_cast<uint8_t>(p / columns));
        m_.poke8(a, r.al());
        if (withAttribute)
            m_.poke8(a + 1, r.bl());
    }
}

void VideoBios::teletype(uint8_t page, uint8_t ch, int attribute) {
    if (page >= pages())
        page = m_.peek8(bda::activePage);
    int column = cursorColumn(page), row = cursorRow(page);
    switch (ch) {
        case bell:
            break;
        case backspace:
            if (column > 0)
                --column;
            break;
        case lineFeed:
            ++row;
            break;
        case carriageReturn:
            column = 0;
            break;
        default: {
            const uint32_t a =
                cellAddress(page, static_cast<uint8_t>(column), static_cast<uint8_t>(row));
            if (textInMemory()) {
                m_.poke8(a, ch);
                if (attribute >= 0)
                    m_.poke8(a + 1, static_cast<uint8_t>(attribute));
            }
            if (++column > lastColumn()) {
                column = 0;
                ++row;
            }
        }
    }
    if (row > lastRow()) {
        // The new bottom line takes the attribute of the cell the cursor lands on.
        row = lastRow();
        const uint32_t a =
            cellAddress(page, static_cast<uint8_t>(column), static_cast<uint8_t>(row));
        scrollWindow(page, 1, 0, 0, lastRow(), lastColumn(), m_.peek8(a + 1));
    }
    setCursorPosition(page, static_cast<uint8_t>(column), static_cast<uint8_t>(row));
}

void VideoBios::writeString(const Registers& r) {
    const uint8_t page = r.bh() % maxPages;
    const uint8_t savedColumn = cursorColumn(page), savedRow = cursorRow(page);
    const bool attributes = (r.al() & writeStringHasAttributes) != 0;
    setCursorPosition(page, r.dl(), r.dh());
    uint16_t offset = r.bp;  // wraps inside ES, as the string's bytes do on the CPU
    for (uint16_t i = 0; i < r.cx; ++i) {
        const uint8_t ch = m_.peek8(linearAddress(r.es, offset++));
        const uint8_t attribute = attributes ? m_.peek8(linearAddress(r.es, offset++)) : r.bl();
        const bool control =
            ch == bell || ch == backspace || ch == lineFeed || ch == carriageReturn;
        teletype(page, ch, control ? -1 : attribute);
    }
    if ((r.al() & writeStringMovesCursor) == 0)
        setCursorPosition(page, savedColumn, savedRow);
}

// The CGA's colour select: background or border and intensity (BH 0), the 320x200 modes'
// colour set (BH 1). An EGA or VGA does the same through its palette registers.
void VideoBios::setColourSelect(uint8_t which, uint8_t value) {
    uint8_t palette = m_.peek8(bda::cgaPalette);
    if (which == 0) {
        palette = static_cast<uint8_t>((palette & 0xE0) | (value & 0x1F));
    } else {
        palette = static_cast<uint8_t>((palette & ~0x20) | ((value & 1) << 5));
    }
    m_.poke8(bda::cgaPalette, palette);
    adapter_.registers().colourSelect = palette;
    if (!adapter_.traits().attributeController)
        return;
    // RGBI as the palette registers of a 200-line mode hold it: the intensity in bit 4.
    const auto rgbi = [](uint8_t c) {
        return static_cast<uint8_t>((c & 0x07) | ((c & 0x08) << 1));
    };
    if (which == 0)
        adapter_.setAttributeRegister(attr::overscan, value);
    if (mode_ == nullptr || mode_->layout != PixelLayout::Cga4)
        return;
    adapter_.setAttributeRegister(0, rgbi(palette));
    const uint8_t intensity = (palette & 0x10) != 0 ? 0x10 : 0x00;
    const uint8_t first = (palette & 0x20) != 0 ? 3 : 2;  // cyan or green
    for (uint8_t i = 1; i <= 3; ++i)
        adapter_.setAttributeRegister(i, static_cast<uint8_t>((first + 2 * (i - 1)) | intensity));
}

}  // namespace machine
