#include "frontend/terminal_host.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <string_view>

#include "codepage/cp437.h"
#include "frontend/frame.h"
#include "frontend/palette_commands.h"
#include "frontend/profile_detection.h"
#include "machine/core/machine.h"

namespace frontend {

namespace {

// A terminal that hung up sends no key again. SIGHUP ends the program then, but where it is
// ignored (trap '' HUP) nothing would end a program that waits for a key: it would wait for
// ever. It ends as when a pipe's input ends.
[[noreturn]] void leaveHungUpTerminal(TerminalHost& host) {
    host.restore();
    throw machine::InputExhausted{"the terminal has hung up"};
}

}  // namespace

TerminalHost::TerminalHost(TerminalHostOptions options)
    : options_(std::move(options)),
      session_(options_.inputFd, options_.outputFd, options_.handleSignals) {
    startUs_ = nowUs();
    std::string typed;
    renderer_.setProfile(options_.profile ? *options_.profile : detectProfile(session_, typed));
    picture_.setProfile(renderer_.profile(),
                        options_.graphics.value_or(renderer_.profile().graphics));
    decoder_.feed(typed, nowUs());
    collectDecoded();
    session_.setResetBytes(resetSlots(renderer_.profile().palette));
    session_.setSignalExitRow(drawnRows_);
}

TerminalHost::~TerminalHost() {
    restore();
}

void TerminalHost::restore() {
    if (mouseReporting_)
        session_.write(mouseReportingOff);
    mouseReporting_ = false;
    session_.restore();
}

uint64_t TerminalHost::nowUs() const {
    using namespace std::chrono;
    return static_cast<uint64_t>(
        duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

void TerminalHost::delay(machine::Machine& m, uint64_t us) {
    waitUntil(m, nowUs() + us, false);
}

void TerminalHost::idle(machine::Machine& m) {
    if (inputEnded_ && session_.inputIsTerminal() && m.keyboard().empty())
        leaveHungUpTerminal(*this);
    waitUntil(m, nowUs() + idleUs, true);
}

void TerminalHost::waitForKey(machine::Machine& m) {
    if (inputEnded_ && m.keyboard().empty() && decoded_.empty()) {
        restore();
        throw machine::InputExhausted{"the program waits for a key and the input has ended"};
    }
    waitUntil(m, nowUs() + keyWaitUs, true);
}

void TerminalHost::waitUntil(machine::Machine& m, uint64_t untilUs, bool untilInput) {
    // The program ran since the last wait and may have changed the screen.
    drawPending_ = true;
    for (;;) {
        // Keys read before (with the terminal's answers at start, say) are the program's at
        // once, undrawn as any input.
        if (untilInput && deliverInput(m))
            break;
        uint64_t now = nowUs();
        if (drawPending_ && now >= nextDrawUs_) {
            // Time held at the notice is no part of the wait: it goes on where it stood.
            untilUs += drawOrHold(m);
            now = nowUs();
        }
        if (now >= untilUs)
            break;
        uint64_t timeout = untilUs - now;
        // While the terminal has not taken the last frame, the next waits for it, not the
        // clock.
        if (drawPending_ && !session_.hasPending())
            timeout = std::min(timeout, nextDrawUs_ - now);
        if (const auto d = decoder_.deadline())
            timeout = std::min(timeout, *d > now ? *d - now : 0);
        // Input ends the wait undrawn: the program answers it first, and its next wait draws
        // the answer at once.
        if (pollOnce(m, timeout, untilInput) && untilInput)
            break;
    }
    // A machine with a virtual clock lives in our time while it is in a terminal, except the
    // time it was held.
    if (m.clock().isVirtual()) {
        const uint64_t elapsed = nowUs() - startUs_ - heldUs_;
        if (elapsed > lastClockUs_)
            m.clock().advance(elapsed - lastClockUs_);
        lastClockUs_ = elapsed;
    }
}

uint64_t TerminalHost::drawOrHold(machine::Machine& m) {
    draw(m);
    uint64_t heldUs = 0;
    while (noticeShownFor_) {
        heldUs += holdWhileTooSmall(m);
        draw(m);
    }
    return heldUs;
}

uint64_t TerminalHost::holdWhileTooSmall(machine::Machine& m) {
    const uint64_t startUs = nowUs();
    while (!screenFits(m)) {
        // Nothing to do until the terminal changes its size or the user types.
        const Wakeup woke = sleepOnTerminal(nullptr, true);
        if (woke.input) {
            readInput();
            dropInput(m);
        }
        if (inputEnded_ && session_.inputIsTerminal())
            leaveHungUpTerminal(*this);
    }
    // An Esc typed at the notice must not come out as a key once its timeout is up.
    decoder_.expire(UINT64_MAX / 2);
    dropInput(m);
    const uint64_t held = nowUs() - startUs;
    heldUs_ += held;
    return held;
}

void TerminalHost::dropInput(machine::Machine& m) {
    for (const InputEvent& e : decoder_.take()) {
        if (e.kind == InputEvent::Kind::Key && e.key.ch == ctrlC)
            m.exitProgram(interruptedExitCode);
    }
}

TerminalHost::Wakeup TerminalHost::sleepOnTerminal(const struct timespec* timeout,
                                                   bool watchInput) {
    struct pollfd fds[3] = {{-1, POLLIN, 0}, {session_.resizeFd(), POLLIN, 0}, {-1, POLLOUT, 0}};
    if (!inputEnded_ && watchInput)
        fds[0].fd = session_.inputFd();
    if (session_.hasPending())
        fds[2].fd = session_.outputFd();
    if (ppoll(fds, 3, timeout, nullptr) < 0)
        return {};  // a signal; the caller looks at the time and the size again
    Wakeup woke;
    woke.resized = (fds[1].revents & POLLIN) != 0 && session_.takeResize();
    woke.input = (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
    woke.writable = (fds[2].revents & (POLLOUT | POLLERR | POLLHUP)) != 0;
    return woke;
}

void TerminalHost::readInput() {
    char buffer[4096];
    const ssize_t n = ::read(session_.inputFd(), buffer, sizeof buffer);
    if (n > 0) {
        decoder_.feed(std::string_view(buffer, static_cast<size_t>(n)), nowUs());
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        inputEnded_ = true;
    }
}

bool TerminalHost::inputWaiting() const {
    struct pollfd pfd {
        session_.inputFd(), POLLIN, 0
    };
    return poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

void TerminalHost::collectDecoded() {
    for (const InputEvent& e : decoder_.take())
        decoded_.push_back(e);
}

void TerminalHost::readOneEvent() {
    // Past the longest sequence a terminal sends, the decoder has dropped what it held.
    constexpr int mostBytes = 256;
    const size_t before = decoded_.size();
    for (int i = 0; i < mostBytes && decoded_.size() == before; ++i) {
        if (i > 0 && !inputWaiting())
            return;  // the rest of a sequence is still on its way: the decoder's timeout waits
        char byte = 0;
        const ssize_t n = ::read(session_.inputFd(), &byte, 1);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            return;
        if (n <= 0) {
            inputEnded_ = true;
            return;
        }
        decoder_.feed(std::string_view(&byte, 1), nowUs());
        collectDecoded();
    }
}

bool TerminalHost::pollOnce(machine::Machine& m, uint64_t timeoutUs, bool wantKeys) {
    const struct timespec timeout {
        static_cast<time_t>(timeoutUs / 1'000'000), static_cast<long>(timeoutUs % 1'000'000) * 1000
    };
    // Keys already read wait for an empty BIOS buffer first. With a key in the buffer the
    // terminal is still read, for the mouse: a program that polls the mouse (a drag) must see
    // its reports while it leaves the key alone, as the PC's mouse and keyboard are apart.
    const bool watchInput = wantKeys && (decoded_.empty() || !m.keyboard().empty());
    const Wakeup woke = sleepOnTerminal(&timeout, watchInput);
    if (woke.writable)
        session_.flushSome();
    if (woke.resized) {
        noticeShownFor_.reset();
        clearScreen(false);
        invalidate();
        drawPending_ = true;
        nextDrawUs_ = 0;
    }
    if (woke.input)
        readOneEvent();
    decoder_.expire(nowUs());
    if (inputEnded_)
        decoder_.expire(UINT64_MAX / 2);
    collectDecoded();
    return wantKeys && deliverInput(m);
}

bool TerminalHost::deliverInput(machine::Machine& m) {
    bool delivered = false;
    bool keyDelivered = false;
    for (auto e = decoded_.begin(); e != decoded_.end();) {
        if (e->kind == InputEvent::Kind::Key) {
            if (keyDelivered || !m.keyboard().empty()) {
                ++e;
                continue;
            }
            m.keyboard().push(e->key);
            keyDelivered = true;
        } else if (m.mouse() != nullptr) {
            m.mouse()->moveToCell(e->mouse.column, e->mouse.row);
            m.mouse()->setButtons(e->mouse.buttons);
        }
        e = decoded_.erase(e);
        delivered = true;
        m.sync();
    }
    // The mouse driver draws its pointer into video memory; and what a key does is drawn as
    // soon as the program waits again, whatever the frame rate says.
    if (delivered) {
        drawPending_ = true;
        nextDrawUs_ = 0;
    }
    return delivered;
}

void TerminalHost::clearScreen(bool keepScrollback) {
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

void TerminalHost::showSizeNotice(const TerminalSize& size, int columns, int rows) {
    // A picture goes first: kitty's images stay through a cleared screen.
    std::string out = picture_.remove() + "\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
    // Two short lines, so the notice itself fits a narrow terminal.
    out += options_.programName + " needs a terminal of at least " + std::to_string(columns) + "x" +
           std::to_string(rows) + ";\r\nthis one is " + std::to_string(size.columns) + "x" +
           std::to_string(size.rows) + ".";
    // What the hold means, where there is room for it: a key typed now does nothing.
    constexpr std::string_view holding = "Waiting; keys are ignored, Ctrl+C quits.";
    if (size.rows >= 3 && size.columns >= static_cast<int>(holding.size())) {
        out += "\r\n";
        out += holding;
    }
    session_.write(out);
    invalidate();
}

bool TerminalHost::screenFits(const machine::Machine& m) {
    const auto size = session_.size();
    if (!size)
        return true;
    const machine::VideoState& v = m.video();
    const int columns = v.graphics ? 80 : v.columns, rows = v.graphics ? 25 : v.rows;
    if (size->columns >= columns && size->rows >= rows) {
        if (noticeShownFor_) {
            clearScreen(false);
            invalidate();
            noticeShownFor_.reset();
        }
        return true;
    }
    const bool sameNotice = noticeShownFor_ && noticeShownFor_->columns == size->columns &&
                            noticeShownFor_->rows == size->rows;
    if (!sameNotice)
        showSizeNotice(*size, columns, rows);
    noticeShownFor_ = size;
    return false;
}

// Reporting takes the mouse from the terminal, whose own text selection then needs Shift; so it
// is on only while the program shows the driver's cursor, that is while it uses the mouse.
void TerminalHost::updateMouseReporting(machine::Machine& m) {
    // Nor while the notice stands: the program sees no input then.
    const bool wanted = session_.inputIsTerminal() && !noticeShownFor_ && m.mouse() != nullptr &&
                        m.mouse()->installed() && m.mouse()->cursorShown();
    if (wanted == mouseReporting_)
        return;
    session_.write(wanted ? mouseReportingOn : mouseReportingOff);
    mouseReporting_ = wanted;
}

void TerminalHost::invalidate() {
    renderer_.invalidate();
    sourceDrawn_ = false;
    picture_.invalidate();
    graphicsDrawn_ = false;
}

PictureArea TerminalHost::pictureArea() const {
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

bool TerminalHost::drawPicture(const machine::Machine& m) {
    if (!machine::readGraphicsPicture(m, graphics_))
        return false;
    const PictureArea area = pictureArea();
    // Most waits follow no change at all: then the picture compares equal and costs a copy.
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
    if (place.row + place.rows != drawnRows_) {
        drawnRows_ = place.row + place.rows;
        session_.setSignalExitRow(drawnRows_);
    }
    session_.send(*bytes);
    return true;
}

void TerminalHost::draw(machine::Machine& m) {
    if (!started_) {
        started_ = true;
        clearScreen(true);
    }
    // The terminal has not taken the last frame yet: this one is not made, and the one made
    // once it has will be the newest.
    if (session_.hasPending() && !session_.flushSome())
        return;
    drawPending_ = false;
    nextDrawUs_ = nowUs() + frameUs;
    const bool fits = screenFits(m);
    updateMouseReporting(m);
    if (!fits)
        return;
    if (m.video().graphics && drawPicture(m))
        return;
    // Back from a picture: the screen is cleared and the text drawn whole.
    std::string bytes = picture_.remove();
    if (!bytes.empty()) {
        renderer_.invalidate();
        sourceDrawn_ = false;
        graphicsDrawn_ = graphicsFailed_ = false;
    }
    // Most waits follow no change at all; then the source compares equal and costs a copy.
    readFrameSource(m, source_);
    if (sourceDrawn_ && source_ == drawnSource_)
        return;
    const Frame frame = buildFrame(source_);
    std::swap(source_, drawnSource_);
    sourceDrawn_ = true;
    if (frame.rows != drawnRows_) {
        drawnRows_ = frame.rows;
        session_.setSignalExitRow(drawnRows_);
    }
    bytes += renderer_.render(frame);
    if (!bytes.empty())
        session_.send(bytes);
}

void TerminalHost::programEnded(machine::Machine& m, int exitCode) {
    (void)exitCode;
    session_.write({});  // all of the last frame first
    // The last screen in direct colour, so that it keeps its colours when the terminal's
    // palette is reset. A picture is in direct colour already: it stays, and is drawn again
    // only if it changed.
    if (!m.video().graphics) {
        if (renderer_.profile().usesPalette()) {
            TerminalProfile direct = renderer_.profile();
            direct.palette = PaletteControl::None;
            renderer_.setProfile(direct);
        }
        invalidate();
    }
    draw(m);
    session_.write({});
    if (noticeShownFor_) {
        session_.write("\r\n");
    } else if (picture_.shown()) {
        // The shell's prompt under the picture.
        const PicturePlacement& place = picture_.placement();
        session_.write("\x1b[0m" + Renderer::cursorTo(0, place.row + place.rows - 1) + "\r\n");
    } else {
        // Leave the cursor where the program left its own, so the shell's prompt comes there,
        // on a line of its own.
        const Frame frame = captureFrame(m);
        std::string out = "\x1b[0m" + Renderer::cursorTo(frame.cursor.column, frame.cursor.row);
        if (frame.cursor.column != 0)
            out += "\r\n";
        session_.write(out);
    }
    writeUndisplayedConsole();
    restore();
}

void TerminalHost::consoleOutput(machine::Machine& m, uint8_t ch) {
    if (m.config().adapter != machine::Adapter::None)
        return;
    if (undisplayedConsole_.empty()) {
        undisplayedColumn_ = m.peek8(machine::bda::cursorPositions);
        undisplayedRow_ = m.peek8(machine::bda::cursorPositions + 1);
    }
    undisplayedConsole_ += static_cast<char>(ch);
}

// Line ends, tabs and backspaces act; other control characters are left out, and the rest
// is shown as the PC's characters.
void TerminalHost::writeUndisplayedConsole() {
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
