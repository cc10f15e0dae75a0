#include <algorithm>

#include "tui/screen/frame_sets.h"
#include "tui/screen/replicate.h"
#include "tui/screen/screen.h"

namespace tui {

namespace {

constexpr char upperHalfBlock = '\xDF';
constexpr char titleBarRule = '_';

enum class Alignment { left, centre, right };
enum class TitleLine { topEdge, titleBar, bottomEdge };

// A run of count copies of ch, none for a count below 1.
rt::ShortString run(int count, char ch) {
    return replicate(static_cast<uint8_t>(std::clamp(count, 0, 255)), ch);
}

rt::ShortString single(char ch) {
    return rt::ShortString(1, ch);
}

bool isOneOf(char ch, std::string_view codes) {
    return codes.find(ch) != std::string_view::npos;
}

// Takes the alignment code off the front of the title (the codes may come in either order).
Alignment takeAlignment(rt::ShortString& title) {
    if (title.length() >= 2 && isOneOf(title[1], alignmentCodes) && isOneOf(title[0], lineCodes))
        std::swap(title[0], title[1]);
    if (title.empty() || !isOneOf(title[0], alignmentCodes))
        return Alignment::centre;
    const char code = title[0];
    title = title.substr(1);
    return code == '<' ? Alignment::left : code == '>' ? Alignment::right : Alignment::centre;
}

// Takes the line code off the front; a title line needs a box with room under the top edge.
TitleLine takeLine(rt::ShortString& title, bool roomForTitleBar) {
    if (!isOneOf(title[0], lineCodes))
        return TitleLine::topEdge;
    const char code = title[0];
    title = title.substr(1);
    if (code == '|' && roomForTitleBar)
        return TitleLine::titleBar;
    return code == '_' ? TitleLine::bottomEdge : TitleLine::topEdge;
}

struct TitleBox {
    uint8_t x1, y1, x2, y2;
    uint8_t leftMargin, rightMargin;
    uint8_t frameAttr, titleAttr;
};

// Where a title goes on its row: from leftStart, centred between centreFrom and centreTo, or
// ending in rightEnd.
struct TitlePlaces {
    int leftStart, centreFrom, centreTo, rightEnd;
};

void writeAligned(Screen& s, Alignment alignment, const TitlePlaces& places, uint8_t y,
                  uint8_t attr, const rt::ShortString& title) {
    const auto column = [](int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); };
    switch (alignment) {
        case Alignment::left:
            s.writeAt(column(places.leftStart), y, attr, title);
            break;
        case Alignment::centre:
            s.writeCentred(column(places.centreFrom), column(places.centreTo), y, attr, title);
            break;
        case Alignment::right:
            s.writeRight(column(places.rightEnd), y, attr, title);
            break;
    }
}

void drawTitle(Screen& s, const TitleBox& box, const FrameChars& frame, rt::ShortString title) {
    const Alignment alignment = takeAlignment(title);
    if (title.empty())
        return;
    const TitleLine line = takeLine(title, box.y2 - box.y1 > 1);
    if (title.empty())
        return;

    int room = int{box.x2} - box.x1 - (line == TitleLine::titleBar ? 1 : 3);
    if (line == TitleLine::topEdge)
        room -= box.leftMargin + box.rightMargin;
    title = room <= 0 ? rt::ShortString() : title.substr(0, static_cast<size_t>(room));

    const int x1 = box.x1;
    const int x2 = box.x2;
    // On its own line and in the bottom edge a title is centred over the whole box; the top
    // edge keeps the margins free.
    const TitlePlaces wholeBox{x1 + 1, x1, x2, x2 - 1};
    switch (line) {
        case TitleLine::topEdge: {
            const int from = x1 + 1 + box.leftMargin;
            const int to = x2 - 1 - box.rightMargin;
            writeAligned(s, alignment, {from, from, to, to}, box.y1, box.titleAttr, title);
            break;
        }
        case TitleLine::titleBar: {
            const rt::ShortString rule = single(frame[FrameChars::titleLeftTee]) +
                                         run(x2 - x1 - 1, frame[FrameChars::topEdge]) +
                                         single(frame[FrameChars::titleRightTee]);
            s.writeAt(box.x1, static_cast<uint8_t>(box.y1 + 2), box.frameAttr, rule);
            writeAligned(s, alignment, wholeBox, static_cast<uint8_t>(box.y1 + 1), box.titleAttr,
                         title);
            break;
        }
        case TitleLine::bottomEdge:
            writeAligned(s, alignment, wholeBox, box.y2, box.titleAttr, title);
            break;
    }
}

}  // namespace

void Screen::drawBox(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t leftMargin,
                     uint8_t rightMargin, uint8_t frameAttr, uint8_t titleAttr,
                     uint8_t fillAttribute, uint8_t style, bool filled,
                     const rt::ShortString& title) {
    const int inside = int{x2} - x1 - 1;
    if (style == titleBarStyle) {
        fillBox(x1, y1, x2, y2, fillAttribute, ' ');
        writeAt(x1, y1, frameAttr, run(inside + 2, upperHalfBlock));
        writeAt(x1, static_cast<uint8_t>(y1 + 2), frameAttr, run(inside + 2, titleBarRule));
        writeCentred(x1, x2, static_cast<uint8_t>(y1 + 1), titleAttr, title);
        return;
    }

    const FrameChars frame = frameCharsOf(style);
    writeAt(x1, y1, frameAttr, single(frame[FrameChars::topLeft]));
    writeAt(static_cast<uint8_t>(x1 + 1), y1, frameAttr, run(inside, frame[FrameChars::topEdge]));
    writeAt(x2, y1, frameAttr, single(frame[FrameChars::topRight]));
    for (int row = y1 + 1; row <= y2 - 1; ++row) {
        writeAt(x1, static_cast<uint8_t>(row), frameAttr, single(frame[FrameChars::leftEdge]));
        writeAt(x2, static_cast<uint8_t>(row), frameAttr, single(frame[FrameChars::rightEdge]));
    }
    if (filled)
        fillBox(static_cast<uint8_t>(x1 + 1), static_cast<uint8_t>(y1 + 1),
                static_cast<uint8_t>(x2 - 1), static_cast<uint8_t>(y2 - 1), fillAttribute, ' ');
    writeAt(x1, y2, frameAttr, single(frame[FrameChars::bottomLeft]));
    writeAt(static_cast<uint8_t>(x1 + 1), y2, frameAttr,
            run(inside, frame[FrameChars::bottomEdge]));
    writeAt(x2, y2, frameAttr, single(frame[FrameChars::bottomRight]));

    if (!title.empty())
        drawTitle(*this, {x1, y1, x2, y2, leftMargin, rightMargin, frameAttr, titleAttr}, frame,
                  title);
}

void Screen::drawFrame(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t attr,
                       uint8_t style) {
    drawBox(x1, y1, x2, y2, 0, 0, attr, attr, attr, style, false, rt::ShortString());
}

}  // namespace tui
