#include "machine/drivers/mouse_driver.h"

#include <algorithm>
#include <array>
#include <memory>

#include "machine/core/machine.h"

namespace machine {

namespace {

constexpr uint8_t mouseVector = 0x33;
constexpr int virtualPixelsPerCell = 8;
constexpr int textColumns = 80;
constexpr uint16_t defaultScreenMask = 0x77FF;  // keep the character, blink and intensity
constexpr uint16_t defaultCursorMask = 0x7700;  // invert the colours

// Per button: how often it went down and up since the program last asked, and where.
struct ButtonRecord {
    uint16_t presses = 0, releases = 0;
    uint16_t pressX = 0, pressY = 0;
    uint16_t releaseX = 0, releaseY = 0;
};

// A driver that draws a software text cursor into video memory, as the common drivers do in
// text modes.
class StandardMouseDriver : public MouseDriver {
  public:
    StandardMouseDriver(Machine& m, uint8_t buttonCount) : m_(m), buttonCount_(buttonCount) {
        resetState();
    }

    bool installed() const override { return true; }
    bool cursorShown() const override { return shown(); }

    // A report beyond the screen's edge stops at the last cell, not at its last pixel.
    void moveToCell(uint8_t column, uint8_t row) override {
        const int lastColumn = textColumns - 1;
        const int lastRow = screenHeight() / virtualPixelsPerCell - 1;
        moveTo(std::min<int>(column, lastColumn) * virtualPixelsPerCell,
               std::min<int>(row, lastRow) * virtualPixelsPerCell);
    }

    void setButtons(uint8_t buttons) override {
        const auto valid = static_cast<uint8_t>((1u << buttonCount_) - 1);
        buttons &= valid;
        for (int b = 0; b < buttonCount_; ++b) {
            const bool was = (buttonState_ >> b) & 1;
            const bool now = (buttons >> b) & 1;
            ButtonRecord& rec = records_[b];
            if (now && !was) {
                ++rec.presses;
                rec.pressX = x_;
                rec.pressY = y_;
            } else if (was && !now) {
                ++rec.releases;
                rec.releaseX = x_;
                rec.releaseY = y_;
            }
        }
        buttonState_ = buttons;
    }

    void videoReset() override {
        savedValid_ = false;
        moveTo(x_, y_);  // the screen may have fewer rows now; draws afresh when shown
    }

    bool handle(Registers& r) {
        switch (r.ax) {
            case 0x00:
                reset(r);
                return true;
            case 0x01:
                show();
                return true;
            case 0x02:
                hide();
                return true;
            case 0x03:
                reportStatus(r);
                return true;
            case 0x04:
                moveTo(static_cast<int16_t>(r.cx), static_cast<int16_t>(r.dx));
                return true;
            case 0x05:
            case 0x06:
                reportButton(r, r.ax == 0x05);
                return true;
            case 0x07:
                setRange(minX_, maxX_, r.cx, r.dx);
                return true;
            case 0x08:
                setRange(minY_, maxY_, r.cx, r.dx);
                return true;
            case 0x0A:
                setTextCursor(r);
                return true;
            default:
                return true;  // functions this driver lacks do nothing, as on a real driver
        }
    }

  private:
    int screenWidth() const { return textColumns * virtualPixelsPerCell; }
    int screenHeight() const {
        const int rows = m_.video().rows == 0 ? 25 : m_.video().rows;
        return rows * virtualPixelsPerCell;
    }

    void resetState() {
        counter_ = -1;
        buttonState_ = 0;
        records_ = {};
        screenMask_ = defaultScreenMask;
        cursorMask_ = defaultCursorMask;
        minX_ = 0;
        maxX_ = static_cast<uint16_t>(screenWidth() - 1);
        minY_ = 0;
        maxY_ = static_cast<uint16_t>(screenHeight() - 1);
        x_ = static_cast<uint16_t>(screenWidth() / 2);
        y_ = static_cast<uint16_t>(screenHeight() / 2);
    }

    void reset(Registers& r) {
        if (shown())
            restoreCell();
        resetState();
        r.ax = 0xFFFF;
        r.bx = buttonCount_;
    }

    bool shown() const { return counter_ == 0; }

    void show() {
        if (counter_ >= 0)
            return;  // the counter never goes above the shown level
        ++counter_;
        if (shown())
            drawCell();
    }

    void hide() {
        if (shown())
            restoreCell();
        if (counter_ > -32768)
            --counter_;
    }

    // Positions are clamped to the screen and to the range the program set.
    void moveTo(int x, int y) {
        const int hiX = std::min<int>(maxX_, screenWidth() - 1);
        const int hiY = std::min<int>(maxY_, screenHeight() - 1);
        const auto newX = static_cast<uint16_t>(std::clamp(x, std::min<int>(minX_, hiX), hiX));
        const auto newY = static_cast<uint16_t>(std::clamp(y, std::min<int>(minY_, hiY), hiY));
        if (shown())
            restoreCell();
        x_ = newX;
        y_ = newY;
        if (shown())
            drawCell();
    }

    void reportButton(Registers& r, bool presses) {
        const uint16_t button = r.bx;
        r.ax = buttonState_;
        if (button >= buttonCount_) {
            r.bx = r.cx = r.dx = 0;
            return;
        }
        ButtonRecord& rec = records_[button];
        if (presses) {
            r.bx = rec.presses;
            r.cx = rec.pressX;
            r.dx = rec.pressY;
            rec.presses = 0;
        } else {
            r.bx = rec.releases;
            r.cx = rec.releaseX;
            r.dx = rec.releaseY;
            rec.releases = 0;
        }
    }

    // A program that asks the same question over and over without waiting, and finds nothing
    // changed, is polling for the user (a drag that ends when the button goes up). On the PC
    // the mouse's interrupts would change the answer meanwhile; here time passes, and input
    // comes, only while the program waits, so such a poll lets the machine idle as an empty key
    // test does. Asking a few times in a row is no poll: a screen module asks where the pointer
    // is before every write, and a redraw must not sleep; nor is a program slowed that waits
    // between its questions (a held button's repeat).
    void reportStatus(Registers& r) {
        const bool programWaited = m_.waitCount() != waitsAfterLastAnswer_;
        if (!programWaited && unchangedAnswers_ >= pollingAnswers)
            m_.idle();
        const Answer answer{buttonState_, x_, y_};
        unchangedAnswers_ = !programWaited && answer == lastAnswer_ ? unchangedAnswers_ + 1 : 0;
        lastAnswer_ = answer;
        waitsAfterLastAnswer_ = m_.waitCount();
        r.bx = buttonState_;
        r.cx = x_;
        r.dx = y_;
    }

    void setRange(uint16_t& lo, uint16_t& hi, uint16_t a, uint16_t b) {
        lo = std::min(a, b);
        hi = std::max(a, b);
        moveTo(x_, y_);
    }

    // BX 0 selects the software cursor with its two masks; the hardware cursor (BX 1) is not
    // offered, so the call is ignored then.
    void setTextCursor(const Registers& r) {
        if (r.bx != 0)
            return;
        if (shown())
            restoreCell();
        screenMask_ = r.cx;
        cursorMask_ = r.dx;
        if (shown())
            drawCell();
    }

    // The cell under the pointer on the active text page.
    uint32_t cellAddress() const {
        const uint32_t page = m_.peek16(bda::pageStart);
        const uint32_t cell = static_cast<uint32_t>(y_ / virtualPixelsPerCell) * textColumns +
                              static_cast<uint32_t>(x_ / virtualPixelsPerCell);
        return linearAddress(m_.video().textSegment(), static_cast<uint16_t>(page + cell * 2));
    }

    void drawCell() {
        if (m_.video().graphics)
            return;  // a graphics pointer is not drawn
        savedAddress_ = cellAddress();
        savedCell_ = m_.peek16(savedAddress_);
        drawnCell_ = static_cast<uint16_t>((savedCell_ & screenMask_) ^ cursorMask_);
        m_.poke16(savedAddress_, drawnCell_);
        savedValid_ = true;
    }

    // A cell that the program rewrote while the cursor stood on it keeps the program's
    // contents: putting back the old one would undo the program's write.
    void restoreCell() {
        if (savedValid_ && m_.peek16(savedAddress_) == drawnCell_)
            m_.poke16(savedAddress_, savedCell_);
        savedValid_ = false;
    }

    Machine& m_;
    uint8_t buttonCount_;
    int counter_ = -1;  // 0: shown; below 0: hidden that many times over
    uint8_t buttonState_ = 0;
    // The last status answer, the program's wait count after it, and how many answers in a
    // row were the same with no wait of the program between them.
    struct Answer {
        uint8_t buttons;
        uint16_t x, y;
        friend bool operator==(const Answer&, const Answer&) = default;
    };
    Answer lastAnswer_{0xFF, 0, 0};  // no answer given yet
    uint64_t waitsAfterLastAnswer_ = 0;
    uint32_t unchangedAnswers_ = 0;
    // Far more questions in a row than any redraw asks, and still well under a millisecond.
    static constexpr uint32_t pollingAnswers = 1000;
    std::array<ButtonRecord, 3> records_{};
    uint16_t x_ = 0, y_ = 0;
    uint16_t minX_ = 0, maxX_ = 0, minY_ = 0, maxY_ = 0;
    uint16_t screenMask_ = defaultScreenMask, cursorMask_ = defaultCursorMask;
    bool savedValid_ = false;
    uint32_t savedAddress_ = 0;
    uint16_t savedCell_ = 0, drawnCell_ = 0;
};

// Without a driver the mouse reports go nowhere.
class AbsentMouseDriver : public MouseDriver {
  public:
    bool installed() const override { return false; }
    bool cursorShown() const override { return false; }
    void moveToCell(uint8_t, uint8_t) override {}
    void setButtons(uint8_t) override {}
};

// The handler's first bytes: a short jump over a signature, so a program that looks at the
// vector's target sees code and not an IRET.
void placeHandlerStub(Machine& m) {
    const uint32_t entry = linearAddress(mouseDriverSegment, mouseDriverEntry);
    m.poke8(entry, 0xEB);
    m.poke8(entry + 1, 0x06);
    const char signature[] = "MOUSE ";
    for (uint32_t i = 0; i + 1 < sizeof signature; ++i)
        m.poke8(entry + 2 + i, static_cast<uint8_t>(signature[i]));
}

}  // namespace

void installMouseDriver(Machine& m) {
    const MouseKind kind = m.config().mouse;
    if (kind == MouseKind::None) {
        // The machine's interrupt table already points every unused vector at an IRET.
        if (m.config().noDriverVector == NoDriverVector::Nil)
            m.setVector(mouseVector, 0, 0);
        m.setMouseDriver(std::make_unique<AbsentMouseDriver>());
        return;
    }
    const uint8_t buttons = kind == MouseKind::ThreeButtons ? 3 : 2;
    auto driver = std::make_unique<StandardMouseDriver>(m, buttons);
    StandardMouseDriver* handler = driver.get();
    m.setMouseDriver(std::move(driver));
    placeHandlerStub(m);
    m.setVector(mouseVector, mouseDriverSegment, mouseDriverEntry);
    m.hookInterrupt(mouseVector, [handler](Registers& r) { return handler->handle(r); });
}

}  // namespace machine
