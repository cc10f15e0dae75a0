#include "frontend/presenter.h"

#include <utility>

#include "codepage/cp437.h"

namespace frontend {

Presenter::Presenter(TerminalSession& session) : session_(session) {
    // Text and pictures go into one terminal: one model of its pen and cursor for both.
    const SharedTerminalState terminal = std::make_shared<TerminalState>();
    renderer_.shareTerminal(terminal);
    picture_.shareTerminal(terminal);
    session_.setSignalExitRow(drawnRows_);
}

void Presenter::setProfile(const TerminalProfile& profile, GraphicsProtocol graphics) {
    renderer_.setProfile(profile);
    picture_.setProfile(profile, graphics);
    invalidate();
}

void Presenter::invalidate() {
    renderer_.invalidate();
    sourceDrawn_ = false;
    picture_.invalidate();
    graphicsDrawn_ = false;
}

void Presenter::clearScreen(bool keepScrollback) {
    if (!session_.outputIsTerminal())
        return;
    std::string out = "\x1b[0m";
    if (keepScrollback) {
        // New lines from wherever the shell left the cursor push what the terminal shows into
        // its scrollback instead of wiping it.
        const auto size = session_.size();
        out.append(static_cast<size_t>(size ? size->rows : 25), '\n');
    }
    out += "\x1b[H\x1b[2J";
    session_.write(out);
}

void Presenter::setDrawnRows(int rows) {
    if (rows == drawnRows_)
        return;
    drawnRows_ = rows;
    session_.setSignalExitRow(drawnRows_);
}

PictureArea Presenter::pictureArea() const {
    PictureArea area;
    const auto size = session_.size();
    if (!size)
        return area;
    area.columns = size->columns;
    area.rows = size->rows;
    // The size the terminal gives with its cells follows a change of font; what it said when
    // asked at start stands in where it gives none.
    const int width = size->pixelWidth / size->columns, height = size->pixelHeight / size->rows;
    if (width >= 2 && height >= 2) {
        area.cellWidth = width;
        area.cellHeight = height;
    } else {
        area.cellWidth = renderer_.profile().cellWidth;
        area.cellHeight = renderer_.profile().cellHeight;
    }
    return area;
}

void Presenter::draw(const machine::FrontPanel& panel) {
    if (!started_) {
        started_ = true;
        clearScreen(true);
    }
    if (panel.display().graphics && drawPicture(panel))
        return;
    // Back from a picture: the screen is cleared and the text drawn whole.
    std::string bytes = picture_.remove();
    if (!bytes.empty()) {
        renderer_.invalidate();
        sourceDrawn_ = false;
        graphicsDrawn_ = graphicsFailed_ = false;
    }
    drawText(panel, std::move(bytes));
}

void Presenter::drawText(const machine::FrontPanel& panel, std::string bytes) {
    readFrameSource(panel, source_);
    if (sourceDrawn_ && source_ == drawnSource_) {
        if (!bytes.empty())
            session_.send(bytes);
        return;
    }
    const Frame frame = buildFrame(source_);
    std::swap(source_, drawnSource_);
    sourceDrawn_ = true;
    setDrawnRows(frame.rows);
    bytes += renderer_.render(frame);
    if (!bytes.empty())
        session_.send(bytes);
}

bool Presenter::drawPicture(const machine::FrontPanel& panel) {
    if (!panel.readGraphics(graphics_))
        return false;
    const PictureArea area = pictureArea();
    if ((graphicsDrawn_ || graphicsFailed_) && area == drawnArea_ && graphics_ == drawnGraphics_)
        return graphicsDrawn_;
    std::optional<std::string> bytes = picture_.render(graphics_, area);
    std::swap(graphics_, drawnGraphics_);
    drawnArea_ = area;
    graphicsDrawn_ = bytes.has_value();
    graphicsFailed_ = !graphicsDrawn_;
    if (!bytes)
        return false;
    // The text renderer's model no longer holds: whatever text comes next is drawn whole.
    renderer_.invalidate();
    sourceDrawn_ = false;
    const PicturePlacement& place = picture_.placement();
    setDrawnRows(place.row + place.rows);
    session_.send(*bytes);
    return true;
}

void Presenter::drawLast(const machine::FrontPanel& panel, bool noticeShown) {
    session_.write({});  // all of the last frame first
    // A picture is in direct colour already: it stays, and is drawn again only if it changed.
    if (!panel.display().graphics) {
        if (renderer_.profile().usesPalette()) {
            TerminalProfile direct = renderer_.profile();
            direct.palette = PaletteControl::None;
            renderer_.setProfile(direct);
        }
        invalidate();
    }
    if (!noticeShown)
        draw(panel);
    session_.write({});
    if (noticeShown) {
        session_.write("\r\n");
    } else if (picture_.shown()) {
        // The shell's prompt under the picture.
        const PicturePlacement& place = picture_.placement();
        session_.write("\x1b[0m" + Renderer::cursorTo(0, place.row + place.rows - 1) + "\r\n");
    } else {
        // Leave the cursor where the program left its own, so the shell's prompt comes there,
        // on a line of its own.
        const Frame frame = captureFrame(panel);
        std::string out = "\x1b[0m" + Renderer::cursorTo(frame.cursor.column, frame.cursor.row);
        if (frame.cursor.column != 0)
            out += "\r\n";
        session_.write(out);
    }
    writeUndisplayedConsole();
}

void Presenter::keepConsoleOutput(const machine::FrontPanel& panel, uint8_t ch) {
    if (panel.hasDisplay())
        return;
    if (undisplayedConsole_.empty())
        std::tie(undisplayedColumn_, undisplayedRow_) = panel.biosCursor();
    undisplayedConsole_ += static_cast<char>(ch);
}

// Line ends, tabs and backspaces act; other control characters are left out, and the rest
// is shown as the PC's characters.
void Presenter::writeUndisplayedConsole() {
    if (undisplayedConsole_.empty())
        return;
    std::string out = Renderer::cursorTo(undisplayedColumn_, undisplayedRow_);
    for (const char c : undisplayedConsole_) {
        const auto ch = static_cast<uint8_t>(c);
        if (ch == '\r' || ch == '\n' || ch == '\t' || ch == '\b')
            out += c;
        else if (ch >= 0x20)
            out += codepage::cp437ToUtf8(ch);
    }
    undisplayedConsole_.clear();
    session_.write(out);
}

}  // namespace frontend
