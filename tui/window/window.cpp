#include "tui/window/window.h"

#include "runtime/heap.h"
#include "tui/input/mouse.h"
#include "tui/look/look_defaults.h"
#include "tui/screen/mouse_hiding.h"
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
    const CellArea r = rectangle();
    if (intersect(r, displayArea()).width() == r.width() &&
        intersect(r, displayArea()).height() == r.height())
        drawFrameOn(*screen, r);
    else
        drawClippedFrame(r);
    useInterior();
}

void Window::drawFrameOn(Screen& target, const CellArea& r) const {
    target.drawBox(toCell(r.x1), toCell(r.y1), toCell(r.x2), toCell(r.y2), 4, 4, borderColour_,
                   titleColour_, bodyColour_, frameStyle_, true, rt::ShortString());
    target.writeAt(toCell(r.x1 + 2), toCell(r.y1), borderColour_, "[ ]");
    target.writeAt(toCell(r.x1 + closeIconOffset), toCell(r.y1), iconColour_,
                   rt::ShortString(1, static_cast<char>(closeIcon)));
}

// The screen's writes run on into the next row at a row's end, so a window that reaches
// beyond the display is drawn on a screen of its own size and only its cells that lie on the
// display are copied there.
void Window::drawClippedFrame(const CellArea& r) const {
    const CellArea visible = intersect(r, displayArea());
    if (visible.empty())
        return;
    const auto width = toCell(std::min(r.width(), 255));
    const auto height = toCell(std::min(r.height(), 255));
    Screen scratch;
    scratch.create();
    scratch.open(width, height, bodyColour_);
    drawFrameOn(scratch, {1, 1, width, height});
    const MouseHidden hidden;
    copyCells({scratch.cells(), {r.x1, r.y1, r.x1 + width - 1, r.y1 + height - 1}}, displayBlock(),
              visible);
    scratch.done();
}

// Clipped to the display on the right and below, so that texts written into a window that
// reaches beyond it are cut at the display's edge instead of running on into the next row.
void Window::useInterior() {
    const int right = std::min(x2_ - 1, int{screen->width()});
    const int bottom = std::min(y2_ - 1, int{screen->depth()});
    screen->setWindow(toCell(x1_ + 1), toCell(y1_ + 1), toCell(right), toCell(bottom));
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
