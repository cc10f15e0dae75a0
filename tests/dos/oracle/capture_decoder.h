#pragma once
// Screenshots of an 80x25 text screen read back into cells through the glyph table and the
// default colours. Each cell must show at most two colours of the 16, in the dots of one
// character; else the capture is no text screen as the table knows it (taken in a fade, in
// another font), and the decode names the first cells where it is not.
//
// Where bit 7 blinks, one capture cannot tell a blinking cell from a still one: the captures
// are then several, over more than a blink, and a cell that shows its character in some and
// only its background in the others blinks. Which captures show the blink's visible half is
// what most of the changing cells agree on, so that a full block, which blinks between two
// plain colours, is read the right way round.
#include <string>
#include <vector>

#include "tests/dos/oracle/glyph_table.h"
#include "tests/dos/oracle/text_screen.h"
#include "tools/picpack/png_file.h"

namespace oracle {

struct Decoded {
    TextScreen screen;
    std::vector<std::string> problems;  // empty: every cell read
};

Decoded decodeCaptures(const GlyphTable& glyphs, const std::vector<picpack::RgbaPicture>& captures,
                       BitSeven bit7);

}  // namespace oracle
