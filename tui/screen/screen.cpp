#include "tui/screen/screen.h"

#include "runtime/heap.h"
#include "runtime/system.h"
#include "tui/look/display_info.h"
#include "tui/screen/cell_primitives.h"
#include "tui/screen/screen_error.h"

namespace tui {

Screen* screen = nullptr;

namespace {

constexpr uint8_t videoBios = 0x10;
constexpr uint8_t dosCall = 0x21;
constexpr uint16_t hiddenCursorShape = 0x2000;  // start line bit 5: cursor off
constexpr uint8_t monoCellHeight = 14;
constexpr uint8_t colourCellHeight = 8;

uint8_t biosCharacterHeight() {
    rt::Registers r;
    r.ax = 0x1130;
    r.setBh(0);
    rt::intr(videoBios, r);
    return static_cast<uint8_t>(r.cx);
}

// The DESQview check hides behind DOS's set-date call with an impossible date; DOS itself
// answers FFh (invalid date).
bool desqviewPresent() {
    rt::Registers r;
    r.ax = 0x2B01;
    r.cx = 0x4445;  // "DE"
    r.dx = 0x5351;  // "SQ"
    rt::intr(dosCall, r);
    return r.al() != 0xFF;
}

}  // namespace

Screen& Screen::create() {
    width_ = 0;
    depth_ = 0;
    cells_ = nullptr;
    cursorX_ = 1;
    cursorY_ = 1;
    cursorTop_ = 0;
    cursorBottom_ = 0;
    visible_ = false;
    writer_ = rt::make<ScreenWriter>();
    writer_->create();
    targetWriterAtCells();
    writer_->resetWindow();
    return *this;
}

void Screen::targetWriterAtCells() {
    writer_->setTarget(cells_, width_, uint32_t{width_} * depth_);
}

void Screen::releaseCells() {
    if (visible_ || cells_ == nullptr)
        return;
    rt::freeMem(cells_, cellMemoryBytes(width_, depth_));
    cells_ = nullptr;
    targetWriterAtCells();
}

void Screen::open(uint8_t width, uint8_t depth, uint8_t attr) {
    releaseCells();
    const uint32_t size = cellMemoryBytes(width, depth);
    if (rt::maxAvail() < size)
        screenError(screenNoMemory);
    if (width == 0 && depth == 0) {
        width_ = displayInfo->getColumns();
        depth_ = displayInfo->getRows();
        cells_ = displayInfo->getVideoBase();
        useDesqviewBuffer();
        // After the buffer is known, so that writes land where the display's cells are.
        targetWriterAtCells();
        visible_ = true;
        readCursor();
        writer_->resetWindow();
        return;
    }
    visible_ = false;
    width_ = width;
    depth_ = depth;
    cells_ = size == 0 ? nullptr : static_cast<uint8_t*>(rt::getMem(size));
    targetWriterAtCells();
    setWindow(1, 1, width_, depth_);
    clearScreen(attr, ' ');
    resetCursor();
}

void Screen::done() {
    if (visible_)
        return;
    releaseCells();
    if (writer_ != nullptr) {
        writer_->done();
        rt::dispose(writer_);
        writer_ = nullptr;
    }
}

void Screen::useDesqviewBuffer() {
    if (!desqviewPresent())
        return;
    uint16_t segment = 0;
    uint16_t offset = 0;
    if (!rt::realAddress(cells_, segment, offset))
        return;
    rt::Registers r;
    r.setAh(0xFE);
    r.es = segment;
    r.di = offset;
    rt::intr(videoBios, r);
    cells_ = rt::realPtr(r.es, r.di);
}

void Screen::resetCursor() {
    gotoXY(1, 1);
    cursorOn();
}

void Screen::setWindow(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) {
    writer_->setWindow(x1, y1, x2, y2);
}

void Screen::resetWindow() {
    writer_->resetWindow();
}

bool Screen::suspendWindow() {
    return writer_->suspendWindow();
}

void Screen::resumeWindow() {
    writer_->resumeWindow();
}

CellRect Screen::getWindow() const {
    return writer_->getWindow();
}

bool Screen::windowOn() const {
    return writer_->windowOn();
}

void Screen::setAbsolute(bool on) {
    writer_->setAbsolute(on);
}

uint8_t Screen::cellHeight() const {
    const AdapterKind kind = displayInfo->getAdapterKind();
    if (kind == AdapterKind::MonoAdapter)
        return monoCellHeight;
    if (!visible_ || kind == AdapterKind::CgaAdapter || kind == AdapterKind::EgaColour)
        return colourCellHeight;
    return biosCharacterHeight();
}

void Screen::readCursor() {
    rt::Registers page;
    page.setAh(0x0F);
    rt::intr(videoBios, page);
    rt::Registers cursor;
    cursor.setAh(0x03);
    cursor.setBh(page.bh());
    rt::intr(videoBios, cursor);
    cursorX_ = static_cast<uint8_t>(cursor.dl() + 1);
    cursorY_ = static_cast<uint8_t>(cursor.dh() + 1);
    cursorTop_ = cursor.ch() & 0x0F;
    cursorBottom_ = cursor.cl() & 0x0F;
}

void Screen::setCursorShape(uint8_t top, uint8_t bottom) {
    if (visible_) {
        rt::Registers r;
        r.setAh(0x01);
        if (top == 0 && bottom == 0) {
            r.cx = hiddenCursorShape;
        } else {
            r.setCh(top);
            r.setCl(bottom);
        }
        rt::intr(videoBios, r);
    }
    cursorTop_ = top;
    cursorBottom_ = bottom;
}

uint8_t Screen::cursorX() const {
    return visible_ ? writer_->whereX() : cursorX_;
}

uint8_t Screen::cursorY() const {
    return visible_ ? writer_->whereY() : cursorY_;
}

void Screen::gotoXY(uint8_t x, uint8_t y) {
    if (visible_) {
        writer_->gotoXY(x, y);
        return;
    }
    cursorX_ = x;
    cursorY_ = y;
}

void Screen::cursorOn() {
    const uint8_t height = cellHeight();
    setCursorShape(static_cast<uint8_t>(height - 3), static_cast<uint8_t>(height - 2));
}

void Screen::cursorOff() {
    setCursorShape(0, 0);
}

void Screen::readCells(const void* source, void* destination, uint16_t count) {
    writer_->readCells(source, destination, count);
}

void Screen::writeCells(const void* source, void* destination, uint16_t count) {
    writer_->writeCells(source, destination, count);
}

}  // namespace tui
