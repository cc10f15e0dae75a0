#pragma once
#include <cstdint>
#include <deque>

#include "frontend/frame.h"
#include "machine/core/front_panel.h"
#include "machine/core/host.h"
#include "web/image/screen_image.h"

namespace webhost {

// The machine in a web page. Whenever the program waits, the host shows what the display shows
// on the page's canvas (when it changed, at most 60 times a second) and gives the browser its
// turn until the wait is over or the user does something: the page's key and mouse events
// come in meanwhile and are handed to the machine by the front panel's input rule, as a
// terminal's are. A waiting program costs the tab nothing but a timer.
class BrowserHost : public machine::Host {
  public:
    static constexpr uint64_t frameUs = 1'000'000 / 60;
    static constexpr uint64_t keyWaitUs = 1'000'000;
    // The VGA blinks characters 32 frames on and 32 off at 70 frames a second.
    static constexpr uint64_t blinkHalfUs = 32 * 1'000'000 / 70;

    void delay(machine::FrontPanel& panel, uint64_t us) override;
    void idle(machine::FrontPanel& panel) override;
    void waitForKey(machine::FrontPanel& panel) override;
    void programEnded(machine::FrontPanel& panel, int exitCode) override;

    // What the page's events bring.
    void typed(const machine::KeyStroke& key);
    void pointer(const machine::MouseReport& report);

    // How many pictures went to the canvas: still while nothing changes.
    uint64_t framesShown() const { return framesShown_; }

  private:
    void wait(machine::FrontPanel& panel, machine::WaitKind kind, uint64_t untilUs);
    // Hands the page's input over as the rule lets it; true when a wait for input may end.
    bool pass(machine::FrontPanel& panel, machine::WaitKind kind);
    // Puts what the display shows on the canvas if it changed; the last screen always.
    void show(const machine::FrontPanel& panel, bool last = false);
    uint64_t nextBlinkUs(uint64_t now) const;

    std::deque<machine::UserInput> pending_;
    frontend::FrameSource source_, shownSource_;
    machine::GraphicsPicture picture_, shownPicture_;
    webimage::Image image_;
    bool shownOnce_ = false, shownBlinkOn_ = true, blinking_ = false, graphics_ = false;
    uint64_t nextFrameUs_ = 0;
    uint64_t framesShown_ = 0;
};

// Microseconds of the page's monotonic clock.
uint64_t nowUs();

}  // namespace webhost
