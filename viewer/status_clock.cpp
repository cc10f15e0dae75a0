#include "viewer/status_clock.h"

#include <cstdint>

#include "runtime/short_string.h"
#include "tui/screen/screen.h"
#include "tui/text/date_time.h"
#include "tui/text/string_utils.h"
#include "viewer/viewer_layout.h"

namespace viewer {

namespace {

constexpr uint8_t dateColumn = 2;
constexpr uint8_t timeEndColumn = 79;

// The lengths of the texts written last. A text shorter than the one before it ("Oct 1, 2026"
// after "Sep 30, 2026", "1:00:00 p.m." after "12:59:59 p.m.") is padded to that length with
// spaces, so no characters of the longer one stay standing.
uint8_t lastDateLength = 0;
uint8_t lastTimeLength = 0;

rt::ShortString covering(const rt::ShortString& text, uint8_t& lastLength, bool alignRight) {
    const uint8_t width = text.length() > lastLength ? text.length() : lastLength;
    lastLength = text.length();
    return alignRight ? tui::justifyRight(text, width, ' ') : tui::justifyLeft(text, width, ' ');
}

}  // namespace

void resetStatusClock() {
    lastDateLength = 0;
    lastTimeLength = 0;
}

void statusClock() {
    const rt::ShortString date = tui::dateText(tui::todayJulian(), false, false);
    const rt::ShortString timeText = tui::currentTimeText();
    tui::screen->setAbsolute(true);
    tui::screen->writeAt(dateColumn, statusRow, barColour(), covering(date, lastDateLength, false));
    tui::screen->writeRight(timeEndColumn, statusRow, barColour(),
                            covering(timeText, lastTimeLength, true));
    tui::screen->setAbsolute(false);
}

}  // namespace viewer
