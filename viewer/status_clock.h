#pragma once

namespace viewer {

// The view's idle hook: today's date from column 2 and the time of day ending in column 79 of
// the status bar, rewritten on every pass of the key wait.
void statusClock();

// Forgets what the clock last wrote; the view calls it before it installs the hook.
void resetStatusClock();

}  // namespace viewer
