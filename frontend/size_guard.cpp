#include "frontend/size_guard.h"

#include <cstdlib>
#include <string_view>

#include "frontend/size_advice.h"

namespace frontend {

SizeGuard::Verdict SizeGuard::check(const std::optional<TerminalSize>& size,
                                    const machine::DisplayState& display) {
    if (!size || (size->columns >= columnsNeeded(display) && size->rows >= rowsNeeded(display))) {
        const bool wasShown = noticeShown();
        shownFor_.reset();
        return wasShown ? Verdict::ScreenAgain : Verdict::Screen;
    }
    const bool same =
        shownFor_ && shownFor_->columns == size->columns && shownFor_->rows == size->rows;
    shownFor_ = size;
    return same ? Verdict::NoticeStands : Verdict::Notice;
}

std::string SizeGuard::notice(const TerminalSize& size,
                              const machine::DisplayState& display) const {
    // Two short lines, so the notice itself fits a narrow terminal.
    std::string out = programName_ + " needs a terminal of at least " +
                      std::to_string(columnsNeeded(display)) + "x" +
                      std::to_string(rowsNeeded(display)) + ";\r\nthis one is " +
                      std::to_string(size.columns) + "x" + std::to_string(size.rows) + ".";
    // What the hold means, where there is room for it: a key typed now does nothing.
    constexpr std::string_view holding = "Waiting; keys are ignored, Ctrl+C quits.";
    if (size.rows >= 3 && size.columns >= static_cast<int>(holding.size())) {
        out += "\r\n";
        out += holding;
        const EnvLookup system = [](const char* name) { return std::getenv(name); };
        out += sizeAdvice(size, columnsNeeded(display), rowsNeeded(display), env_ ? env_ : system);
    }
    return out;
}

}  // namespace frontend
