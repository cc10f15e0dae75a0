#include "tui/window/window.h"

#include "runtime/heap.h"
#include "tui/input/mouse.h"
#include "tui/look/look_defaults.h"
#include "tui/screen/screen.h"
#include "tui/screen/shadow_style.h"
#include "tui/window/window_error.h"

namespace tui {

namespace {

constexpr uint8_t closeIcon = 254;  // a small filled square
// A window whose outer area lies wholly off the display still counts as shown, so it keeps a
// block of one cell.
constexpr uint32_t smallestBlock = 2;

bool mouseShown() {
    return mouse != nullptr && mouse->cursorVisible();
}

}  // namespace

Window& Window::init() {
    setPosition(10, 5, 70, 20, 1);
    borderColour_ = lookDefaults->getBorderAttr();
    bodyColour_ = lookDefaults->getBodyAttr();
    titleColour_ = lookDefaults->getTitleAttr();
    iconColour_ = lookDefaults->getIconAttr();
    setOuterArea(rectangle());
    savedBackground_ = nullptr;
    savedSize_ = 0;
    cursorColumn_ = cursorRow_ = 1;
    cursorTop_ = cursorBottom_ = 0;
    savedWritingWindow_ = {};
    writingWindowWasOn_ = false;
    mouseShownBefore_ = true;
    return *this;
}

void Window::setBoundary(uint8_t, uint8_t, uint8_t, uint8_t) {}

void Window::handleEvent(InputCode&, uint8_t&, uint8_t&) {}

void Window::setPosition(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t style) {
    setRectangle({x1, y1, x2, y2});
    frameStyle_ = style;
}

void Window::setColours(uint8_t border, uint8_t body, uint8_t title, uint8_t icons) {
    if (border != 0)
        borderColour_ = border;
    if (body != 0)
        bodyColour_ = body;
    if (title != 0)
        titleColour_ = title;
    if (icons != 0)
        iconColour_ = icons;
}

void Window::setRectangle(const CellArea& r) {
    x1_ = static_cast<int8_t>(r.x1);
    y1_ = static_cast<int8_t>(r.y1);
    x2_ = static_cast<int8_t>(r.x2);
    y2_ = static_cast<int8_t>(r.y2);
}

void Window::setOuterArea(const CellArea& a) {
    outerX1_ = static_cast<int8_t>(a.x1);
    outerY1_ = static_cast<int8_t>(a.y1);
    outerX2_ = static_cast<int8_t>(a.x2);
    outerY2_ = static_cast<int8_t>(a.y2);
}

CellRect Window::box() const {
    const auto edge = [](int v) { return toCell(v < 0 ? 0 : v); };
    return {edge(x1_), edge(y1_), edge(x2_), edge(y2_)};
}

void Window::computeOuterArea() {
    CellArea outer = areaOf(shadowArea(box(), *shadowStyle));
    outer = intersect(outer, displayArea());
    setOuterArea(outer.empty() ? CellArea{} : outer);
}

void Window::draw() {
    if (!isFrameStyle(frameStyle_))
        frameStyle_ = 1;
    saveBackground();
    mouseShownBefore_ = mouseShown();
    drawDecoration();
    if (!mouseShownBefore_ && mouse != nullptr)
        mouse->showCursor();
}

void Window::saveBackground() {
    computeOuterArea();
    const uint32_t size = std::max(outerArea().bytes(), smallestBlock);
    if (rt::maxAvail() < size)
        windowError(windowNoMemory);
    releaseBackground();
    savedBackground_ = static_cast<uint8_t*>(rt::getMem(size));
    const bool hide = mouseShown();
    if (hide)
        mouse->hideCursor();
    copyCells(displayBlock(), savedBlock(), outerArea());
    if (hide)
        mouse->showCursor();
    savedSize_ = size;

    cursorColumn_ = screen->cursorX();
    cursorRow_ = screen->cursorY();
    screen->readCursor();
    cursorTop_ = screen->cursorTop();
    cursorBottom_ = screen->cursorBottom();
    savedWritingWindow_ = screen->getWindow();
    writingWindowWasOn_ = screen->windowOn();
}

void Window::releaseBackground() {
    if (savedBackground_ == nullptr)
        return;
    rt::freeMem(savedBackground_, savedSize_);
    savedBackground_ = nullptr;
    savedSize_ = 0;
}

void Window::drawDecoration() {
    (void)screen->suspendWindow();
    drawShadow(box(), *shadowStyle);
    screen->drawBox(toCell(x1_), toCell(y1_), toCell(x2_), toCell(y2_), 4, 4, borderColour_,
                    titleColour_, bodyColour_, frameStyle_, true, rt::ShortString());
    screen->writeAt(toCell(x1_ + 2), toCell(y1_), borderColour_, "[ ]");
    screen->writeAt(toCell(x1_ + closeIconOffset), toCell(y1_), iconColour_,
                    rt::ShortString(1, static_cast<char>(closeIcon)));
    useInterior();
}

void Window::useInterior() {
    screen->setWindow(toCell(x1_ + 1), toCell(y1_ + 1), toCell(x2_ - 1), toCell(y2_ - 1));
}

void Window::remove() {
    if (savedBackground_ == nullptr)
        return;
    if (mouse != nullptr)
        mouse->hideCursor();
    copyCells(savedBlock(), displayBlock(), outerArea());
    releaseBackground();
    if (writingWindowWasOn_)
        screen->setWindow(savedWritingWindow_.x1, savedWritingWindow_.y1, savedWritingWindow_.x2,
                          savedWritingWindow_.y2);
    else
        screen->resetWindow();
    screen->gotoXY(cursorColumn_, cursorRow_);
    screen->setCursorShape(cursorTop_, cursorBottom_);
    if (mouseShownBefore_ && mouse != nullptr)
        mouse->showCursor();
}

void Window::done() {
    remove();
    releaseBackground();
}

}  // namespace tui
