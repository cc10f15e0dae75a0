#pragma once

namespace viewer {

// Writes the 60-character credit line at the console's cursor, each letter of the three names
// shaded from white at the ends through yellow to light red in the middle, and ends the line.
void writeCreditLine();

}  // namespace viewer
