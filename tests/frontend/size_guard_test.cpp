#include "frontend/size_guard.h"

#include <gtest/gtest.h>

namespace {

using frontend::SizeGuard;
using frontend::TerminalSize;
using Verdict = SizeGuard::Verdict;

machine::DisplayState text(uint8_t columns, uint8_t rows) {
    machine::DisplayState d;
    d.columns = columns;
    d.rows = rows;
    return d;
}

// A run of terminal sizes against a screen: the notice is drawn once per size, cleared away
// once the screen fits again; output that is no terminal always fits.
TEST(SizeGuard, TheNoticeComesOncePerSizeAndGoesWhenTheScreenFits) {
    struct Step {
        std::optional<TerminalSize> size;
        machine::DisplayState display;
        Verdict verdict;
    };
    machine::DisplayState graphics = text(40, 25);
    graphics.graphics = true;
    const Step steps[] = {
        {TerminalSize{80, 25}, text(80, 25), Verdict::Screen},
        {TerminalSize{80, 24}, text(80, 25), Verdict::Notice},
        {TerminalSize{80, 24}, text(80, 25), Verdict::NoticeStands},
        {TerminalSize{79, 24}, text(80, 25), Verdict::Notice},
        {TerminalSize{100, 30}, text(80, 25), Verdict::ScreenAgain},
        {TerminalSize{100, 30}, text(80, 50), Verdict::Notice},
        {std::nullopt, text(80, 50), Verdict::ScreenAgain},
        {TerminalSize{79, 25}, graphics, Verdict::Notice},  // a picture takes 80x25
        {TerminalSize{80, 25}, graphics, Verdict::ScreenAgain},
    };
    SizeGuard guard("docview");
    for (size_t i = 0; i < std::size(steps); ++i) {
        EXPECT_EQ(guard.check(steps[i].size, steps[i].display), steps[i].verdict) << "step " << i;
        EXPECT_EQ(guard.noticeShown(),
                  steps[i].verdict == Verdict::Notice || steps[i].verdict == Verdict::NoticeStands);
    }
}

TEST(SizeGuard, TheNoticeSaysWhatIsNeededAndLeavesOutWhatDoesNotFit) {
    // Outside tmux and xterm: the advice of any terminal.
    const SizeGuard guard("picshow", [](const char*) -> const char* { return nullptr; });
    EXPECT_EQ(guard.notice({60, 20}, text(80, 25)),
              "picshow needs a terminal of at least 80x25;\r\nthis one is 60x20.\r\n"
              "Waiting; keys are ignored, Ctrl+C quits.\r\n"
              "Make the window 80x25 or larger\r\n(or its font smaller).");
    EXPECT_EQ(guard.notice({30, 2}, text(80, 25)),
              "picshow needs a terminal of at least 80x25;\r\nthis one is 30x2.");
}

}  // namespace
