#pragma once

namespace viewer {

// The whole docview program: fades, the document view, the closing screen and the credit line.
void runDocview();

}  // namespace viewer
