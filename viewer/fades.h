#pragma once

namespace viewer {

// A full fade: 64 levels with a 25 ms pause after each, about 1.6 seconds.
void fadeOut();  // levels 63 down to 0
void fadeIn();   // levels 0 up to 63

}  // namespace viewer
