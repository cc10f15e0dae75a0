#include "web/host/browser_host.h"

#include <emscripten.h>

#include <algorithm>

namespace webhost {

namespace {

// The JavaScript of the page's side: not C++, so kept from the formatter.
// clang-format off

// Gives the browser its turn for at most `ms` milliseconds; an event of the page's ends it
// early (page.js calls the Module.wake this keeps).
EM_ASYNC_JS(void, browserTurn, (double ms), {
    await new Promise(function(resolve) {
        const timer = setTimeout(resolve, ms);
        Module.wake = function() {
            clearTimeout(timer);
            resolve();
        };
    });
    Module.wake = null;
});

// Puts RGBA pixels on the page's canvas; `graphics` says they are a graphics mode's, which the
// page shows at 4:3.
EM_JS(void, showOnCanvas, (const uint8_t* rgba, int width, int height, int graphics), {
    Module.showImage(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height,
                     graphics != 0);
});

// clang-format on

}  // namespace

uint64_t nowUs() {
    return static_cast<uint64_t>(emscripten_get_now() * 1000.0);
}

void BrowserHost::typed(const machine::KeyStroke& key) {
    pending_.push_back(machine::UserInput::keystroke(key));
}

void BrowserHost::pointer(const machine::MouseReport& report) {
    pending_.push_back(machine::UserInput::pointer(report));
}

void BrowserHost::delay(machine::FrontPanel& panel, uint64_t us) {
    wait(panel, machine::WaitKind::Delay, nowUs() + us);
}

void BrowserHost::idle(machine::FrontPanel& panel) {
    // A program that polls for input is most likely showing the time: it sees the next second
    // when it comes, and the tab sleeps otherwise.
    wait(panel, machine::WaitKind::Poll, nowUs() + panel.usToNextSecond() + 2'000);
}

void BrowserHost::waitForKey(machine::FrontPanel& panel) {
    wait(panel, machine::WaitKind::Key, nowUs() + keyWaitUs);
}

// The last screen stays with its blinking parts on, the cursor where the program left it: it
// stands still from now on.
void BrowserHost::programEnded(machine::FrontPanel& panel, int exitCode) {
    (void)exitCode;
    show(panel, true);
}

bool BrowserHost::pass(machine::FrontPanel& panel, machine::WaitKind kind) {
    const bool endsOnInput = kind != machine::WaitKind::Delay;
    if (panel.deliver(kind) && endsOnInput)
        return true;
    // One event at a time, as a terminal is read: what the program does not ask for stays.
    while (panel.readsInput(kind) && !pending_.empty()) {
        panel.offer(pending_.front());
        pending_.pop_front();
        if (panel.deliver(kind)) {
            nextFrameUs_ = 0;  // what the input does is shown at once
            if (endsOnInput)
                return true;
        }
    }
    return false;
}

void BrowserHost::wait(machine::FrontPanel& panel, machine::WaitKind kind, uint64_t untilUs) {
    for (;;) {
        const bool inputCame = pass(panel, kind);
        uint64_t now = nowUs();
        if (now >= nextFrameUs_ || inputCame) {
            show(panel);
            nextFrameUs_ = now + frameUs;
        }
        if (inputCame || now >= untilUs)
            return;
        uint64_t turnUs = untilUs - now;
        if (blinking_)
            turnUs = std::min(turnUs, nextBlinkUs(now) > now ? nextBlinkUs(now) - now : 0);
        browserTurn(static_cast<double>(turnUs) / 1000.0);
    }
}

uint64_t BrowserHost::nextBlinkUs(uint64_t now) const {
    return (now / blinkHalfUs + 1) * blinkHalfUs;
}

void BrowserHost::show(const machine::FrontPanel& panel, bool last) {
    const bool blinkOn = last || (nowUs() / blinkHalfUs) % 2 == 0;
    if (panel.readGraphics(picture_)) {
        if (shownOnce_ && graphics_ && picture_ == shownPicture_)
            return;
        webimage::drawPicture(picture_, image_);
        std::swap(picture_, shownPicture_);
        graphics_ = true;
        blinking_ = false;
    } else {
        frontend::readFrameSource(panel, source_);
        if (shownOnce_ && !graphics_ && source_ == shownSource_ &&
            (!blinking_ || blinkOn == shownBlinkOn_) && !last)
            return;
        const frontend::Frame frame = frontend::buildFrame(source_);
        blinking_ = webimage::anyBlinking(frame) || frame.cursor.visible;
        webimage::drawTextFrame(frame, blinkOn, blinkOn, image_);
        std::swap(source_, shownSource_);
        graphics_ = false;
    }
    shownOnce_ = true;
    shownBlinkOn_ = blinkOn;
    ++framesShown_;
    showOnCanvas(image_.rgba.data(), image_.width, image_.height, graphics_ ? 1 : 0);
}

}  // namespace webhost
