/*
 * Reads each capture on its own, cell by cell: pixels become colour numbers, the cell's two
 * colours become a dot pattern, and the pattern is looked up among the glyphs. The first capture
 * with a problem ends the work and is returned with its problems. Several clean captures are then
 * compared by look: they must agree where nothing blinks, and otherwise their differences are
 * resolved into blinking cells. The caller passes at least one capture, and uses the screen only
 * when the problem list is empty.
 */
#include "tests/dos/oracle/capture_decoder.h"

#include <algorithm>
#include <optional>

#include "tests/dos/oracle/cell_look.h"

namespace oracle {

namespace {

// Cells count from 0 and the message from 1: cell 85 is "row 2 column 6".
std::string where(int cell) {
    return "row " + std::to_string(cell / columns + 1) + " column " +
           std::to_string(cell % columns + 1);
}

// One plain colour: a space on it, or a full block where bit 7 blinks and the colour is one no
// background can have.
Cell plainCell(int colour, BitSeven bit7) {
    // With blinking, colour 12 becomes DBh with attribute 0Ch; with bright backgrounds it becomes
    // a space with C0h. Colour 4 is a space with 40h either way.
    if (bit7 == BitSeven::Blinking && colour >= 8)
        return {0xDB, static_cast<uint8_t>(colour)};
    return {' ', static_cast<uint8_t>(colour << 4)};
}

// The caller does not know which colour is the foreground, so each glyph is tried as it stands and
// with the colours exchanged. A grey letter on blue whose top left pixel is blue arrives with lit
// 1 and unlit 7; it matches when swapped, as attribute 17h. Where several characters share the
// same dots, the lowest code wins.
std::optional<Cell> glyphCell(const GlyphTable& glyphs, const Dots& dots, int lit, int unlit,
                              BitSeven bit7) {
    for (int c = 0; c < 256; ++c) {
        const Dots& glyph = glyphs.glyphs[static_cast<size_t>(c)];
        for (const bool swapped : {false, true}) {
            const int fg = swapped ? unlit : lit, bg = swapped ? lit : unlit;
            // Blinking leaves three bits for the background, so a colour of 8 or more can only be
            // the foreground. This also keeps bit 7 clear in the result.
            if (bit7 == BitSeven::Blinking && bg >= 8)
                continue;
            const bool same = std::equal(glyph.begin(), glyph.end(), dots.begin(),
                                         [&](uint8_t g, uint8_t d) { return (g == d) != swapped; });
            if (same)
                return Cell{static_cast<uint8_t>(c), static_cast<uint8_t>(bg << 4 | fg)};
        }
    }
    return std::nullopt;
}

std::optional<Cell> decodeCell(const GlyphTable& glyphs, const picpack::RgbaPicture& capture,
                               int cell, BitSeven bit7, std::string& problem) {
    const int left = cell % columns * glyphs.cellWidth, top = cell / columns * glyphs.cellHeight;
    int first = -1, second = -1;
    Dots dots;
    dots.reserve(static_cast<size_t>(glyphs.cellWidth * glyphs.cellHeight));
    for (int y = top; y < top + glyphs.cellHeight; ++y) {
        for (int x = left; x < left + glyphs.cellWidth; ++x) {
            const int colour = colourAt(capture, x, y);
            if (colour < 0) {
                problem = where(cell) + ": a pixel of no default colour";
                return std::nullopt;
            }
            if (first < 0)
                first = colour;
            else if (colour != first && second < 0)
                second = colour;
            else if (colour != first && colour != second) {
                problem = where(cell) + ": more than two colours";
                return std::nullopt;
            }
            // A 1 marks the colour of the top left pixel, which may be foreground or background;
            // glyphCell settles which.
            dots.push_back(colour == first ? 1 : 0);
        }
    }
    if (second < 0)
        return plainCell(first, bit7);
    if (auto found = glyphCell(glyphs, dots, first, second, bit7))
        return found;
    problem = where(cell) + ": dots of no character in the glyph table";
    return std::nullopt;
}

Decoded decodeOne(const GlyphTable& glyphs, const picpack::RgbaPicture& capture, BitSeven bit7) {
    Decoded decoded;
    int width = 0, height = 0;
    cellSize(capture, width, height);
    // glyphCell compares as many dots as the glyph has, so the sizes must agree before a cell is
    // read.
    if (width != glyphs.cellWidth || height != glyphs.cellHeight) {
        decoded.problems.push_back("the capture's cells are " + std::to_string(width) + "x" +
                                   std::to_string(height) + ", the glyph table's " +
                                   std::to_string(glyphs.cellWidth) + "x" +
                                   std::to_string(glyphs.cellHeight));
        return decoded;
    }
    for (int cell = 0; cell < cellCount; ++cell) {
        std::string problem;
        // A cell that fails adds one problem and the loop goes on, so the list's length is the
        // number of unread cells.
        if (auto c = decodeCell(glyphs, capture, cell, bit7, problem))
            decoded.screen[static_cast<size_t>(cell)] = *c;
        else
            decoded.problems.push_back(problem);
    }
    return decoded;
}

// The blinking cells of several captures: see the header.
Decoded mergeBlinks(const GlyphTable& glyphs, const std::vector<Decoded>& each) {
    // Cells that never change are taken from the first capture. Each decoded cell has bit 7 clear
    // here, and only the loop at the end sets it.
    Decoded merged = each.front();
    const auto look = [&](size_t k, size_t cell) {
        return lookOf(glyphs, each[k].screen[cell], BitSeven::Blinking);
    };
    std::vector<size_t> changing;
    for (size_t cell = 0; cell < static_cast<size_t>(cellCount); ++cell) {
        for (size_t k = 1; k < each.size(); ++k) {
            if (!sameLook(look(0, cell), look(k, cell))) {
                changing.push_back(cell);
                break;
            }
        }
    }
    if (changing.empty())
        return merged;
    // Counts, for each capture, the changing cells that show a character in two colours. With two
    // blinking letters and a blinking full block, the visible half counts 2 and the hidden half 0;
    // the block is one plain colour in both and adds nothing.
    std::vector<size_t> shown(each.size(), 0);
    for (size_t k = 0; k < each.size(); ++k) {
        for (size_t cell : changing)
            shown[k] += look(k, cell).dots != nullptr ? 1 : 0;
    }
    const auto on =
        static_cast<size_t>(std::max_element(shown.begin(), shown.end()) - shown.begin());
    const auto off =
        static_cast<size_t>(std::min_element(shown.begin(), shown.end()) - shown.begin());
    // Equal counts give no way to tell the halves apart, as when only full blocks change and each
    // capture counts 0.
    if (shown[on] == shown[off]) {
        merged.problems.push_back(
            "cells change between the captures, but no capture shows the "
            "other half of a blink");
        return merged;
    }
    for (size_t cell : changing) {
        const Cell visible = each[on].screen[cell];
        const CellLook hidden = look(off, cell), shownLook = look(on, cell);
        // The hidden half shows the background alone.
        const bool plainOn = shownLook.dots == nullptr;
        const uint8_t background = hidden.background;
        // A blink must hide to one plain colour, and a character's own background must be that
        // same colour.
        if (hidden.dots != nullptr || (!plainOn && shownLook.background != background)) {
            merged.problems.push_back(where(static_cast<int>(cell)) +
                                      ": changes between the captures, not as a blink");
            continue;
        }
        // A cell plain in both halves is a full block whose visible colour is the foreground:
        // colour 12 that hides to colour 1 gives 9Ch. A character keeps its attribute and gains
        // bit 7.
        merged.screen[cell] =
            plainOn
                ? Cell{0xDB, static_cast<uint8_t>(0x80 | background << 4 | shownLook.background)}
                : Cell{visible.character, static_cast<uint8_t>(visible.attribute | 0x80)};
    }
    return merged;
}

}  // namespace

Decoded decodeCaptures(const GlyphTable& glyphs, const std::vector<picpack::RgbaPicture>& captures,
                       BitSeven bit7) {
    std::vector<Decoded> each;
    for (const auto& capture : captures) {
        each.push_back(decodeOne(glyphs, capture, bit7));
        if (!each.back().problems.empty())
            return each.back();
    }
    // A single capture is returned as decoded, so none of its cells is marked as blinking.
    if (each.size() == 1)
        return each.front();
    // With nothing to blink, a difference from the first capture is an error; the first such cell
    // is named and the search stops.
    if (bit7 != BitSeven::Blinking) {
        for (size_t k = 1; k < each.size(); ++k) {
            for (size_t cell = 0; cell < static_cast<size_t>(cellCount); ++cell) {
                if (!sameLook(lookOf(glyphs, each[0].screen[cell], bit7),
                              lookOf(glyphs, each[k].screen[cell], bit7))) {
                    Decoded changed = each.front();
                    changed.problems.push_back(where(static_cast<int>(cell)) +
                                               ": changes between the captures, where nothing "
                                               "blinks");
                    return changed;
                }
            }
        }
        return each.front();
    }
    return mergeBlinks(glyphs, each);
}

}  // namespace oracle
