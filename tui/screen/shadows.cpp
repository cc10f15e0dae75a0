#include <algorithm>

#include "tui/screen/screen.h"
#include "tui/screen/shadow_style.h"

namespace tui {

ShadowStyle* shadowStyle = nullptr;

void ShadowStyle::create() {
    corner = belowRight;
    shadowAttr = 7;
    shadowChar = ' ';
    shadowWidth = 2;
    shadowDepth = 1;
}

void ShadowStyle::setSize(uint8_t width, uint8_t depth) {
    shadowWidth = width;
    shadowDepth = depth;
}

namespace {

// Rectangles in plain integers: the shadow's edges may lie beyond the display on any side.
struct Area {
    int x1, y1, x2, y2;
};

Area unclippedArea(const CellRect& box, const ShadowStyle& style) {
    const int w = style.shadowWidth;
    const int d = style.shadowDepth;
    Area a{box.x1, box.y1, box.x2, box.y2};
    switch (style.corner) {
        case ShadowStyle::aboveLeft:
            return {a.x1 - w, a.y1 - d, a.x2, a.y2};
        case ShadowStyle::aboveRight:
            return {a.x1, a.y1 - d, a.x2 + w, a.y2};
        case ShadowStyle::belowLeft:
            return {a.x1 - w, a.y1, a.x2, a.y2 + d};
        case ShadowStyle::belowRight:
            return {a.x1, a.y1, a.x2 + w, a.y2 + d};
        default:
            return a;  // no such corner: no shadow
    }
}

Area clipToDisplay(Area a) {
    a.x1 = std::max(a.x1, 1);
    a.y1 = std::max(a.y1, 1);
    a.x2 = std::min(a.x2, int{screen->width()});
    a.y2 = std::min(a.y2, int{screen->depth()});
    return a;
}

void shade(const Area& strip, const ShadowStyle& style) {
    // Strips are clipped as well: a shadow larger than the room beside a box at the display's
    // edge must not spill over the display.
    const Area a = clipToDisplay(strip);
    if (a.x1 > a.x2 || a.y1 > a.y2)
        return;
    const auto x1 = static_cast<uint8_t>(a.x1);
    const auto y1 = static_cast<uint8_t>(a.y1);
    const auto x2 = static_cast<uint8_t>(a.x2);
    const auto y2 = static_cast<uint8_t>(a.y2);
    if (style.shadowChar == ' ')
        screen->fillAttr(x1, y1, x2, y2, style.shadowAttr);
    else
        screen->fillBox(x1, y1, x2, y2, style.shadowAttr, style.shadowChar);
}

}  // namespace

CellRect shadowArea(const CellRect& box, const ShadowStyle& style) {
    const Area a = clipToDisplay(unclippedArea(box, style));
    const auto cell = [](int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); };
    return {cell(a.x1), cell(a.y1), cell(a.x2), cell(a.y2)};
}

void drawShadow(const CellRect& box, const ShadowStyle& style) {
    const Area o = clipToDisplay(unclippedArea(box, style));
    const int w = style.shadowWidth;
    const int d = style.shadowDepth;
    const int x1 = box.x1;
    const int y1 = box.y1;
    const int x2 = box.x2;
    const int y2 = box.y2;
    switch (style.corner) {
        case ShadowStyle::aboveLeft:
            shade({o.x1, o.y1, x1 - 1, y2 - d}, style);
            shade({x1, o.y1, x2 - w, y1 - 1}, style);
            break;
        case ShadowStyle::aboveRight:
            shade({x1 + w, o.y1, o.x2, y1 - 1}, style);
            shade({x2 + 1, y1, o.x2, y2 - d}, style);
            break;
        case ShadowStyle::belowLeft:
            shade({o.x1, y1 + d, x1 - 1, o.y2}, style);
            shade({x1, y2 + 1, x2 - w, o.y2}, style);
            break;
        case ShadowStyle::belowRight:
            shade({x1 + w, y2 + 1, o.x2, o.y2}, style);
            shade({x2 + 1, y1 + d, o.x2, y2}, style);
            break;
        default:
            break;
    }
}

}  // namespace tui
