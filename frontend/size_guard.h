#pragma once
#include <optional>
#include <string>

#include "frontend/colour_depth.h"
#include "frontend/terminal_session.h"
#include "machine/core/front_panel.h"

namespace frontend {

// Keeps the screen from being drawn into a terminal too small for it: a notice stands in its
// place, says what is needed, and stays until the terminal is big enough (the host holds the
// program meanwhile).
class SizeGuard {
  public:
    // `env` tells the notice where it runs (getenv where not given), for its advice.
    explicit SizeGuard(std::string programName, EnvLookup env = nullptr)
        : programName_(std::move(programName)), env_(std::move(env)) {}

    // What the terminal should show now.
    enum class Verdict {
        Screen,       // the screen fits, as it did
        ScreenAgain,  // the screen fits again: the notice must be cleared away
        Notice,       // too small: the notice must be drawn (new, or for a new size)
        NoticeStands  // too small, and the notice for this size is up already
    };
    // `size` is nothing where the output is not a terminal: then everything fits.
    Verdict check(const std::optional<TerminalSize>& size, const machine::DisplayState& display);
    bool noticeShown() const { return shownFor_.has_value(); }
    // The terminal cleared its screen (a resize): no notice stands any more.
    void forget() { shownFor_.reset(); }

    // The notice's text for a terminal of this size, in lines that fit it.
    std::string notice(const TerminalSize& size, const machine::DisplayState& display) const;

    // The cells a screen of this display needs (a graphics mode is shown in 80x25).
    static int columnsNeeded(const machine::DisplayState& d) { return d.graphics ? 80 : d.columns; }
    static int rowsNeeded(const machine::DisplayState& d) { return d.graphics ? 25 : d.rows; }

  private:
    std::string programName_;
    EnvLookup env_;
    std::optional<TerminalSize> shownFor_;
};

}  // namespace frontend
