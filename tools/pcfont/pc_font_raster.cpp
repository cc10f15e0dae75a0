#include "tools/pcfont/pc_font_raster.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include "codepage/cp437.h"

namespace pcfont {

namespace {

constexpr int cellWidth = 8, cellHeight = 16;

// Copies a rendered one-bit glyph into its cell, placed by the font's baseline.
void place(const FT_GlyphSlot slot, int baseline, Glyph& glyph) {
    const FT_Bitmap& bitmap = slot->bitmap;
    for (unsigned y = 0; y < bitmap.rows; ++y) {
        const int line = baseline - slot->bitmap_top + static_cast<int>(y);
        if (line < 0 || line >= cellHeight)
            continue;
        for (unsigned x = 0; x < bitmap.width; ++x) {
            const int dot = slot->bitmap_left + static_cast<int>(x);
            if (dot < 0 || dot >= cellWidth)
                continue;
            const uint8_t byte = bitmap.buffer[y * static_cast<unsigned>(bitmap.pitch) + x / 8];
            if ((byte >> (7 - x % 8)) & 1)
                glyph[static_cast<size_t>(line)] |= static_cast<uint8_t>(0x80 >> dot);
        }
    }
}

}  // namespace

std::optional<CharacterSet> rasterisePcFont(const std::string& path, std::string& why,
                                            std::vector<uint8_t>& missing) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        why = "FreeType does not start";
        return std::nullopt;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, cellHeight) != 0) {
        FT_Done_FreeType(library);
        why = "not a font FreeType can draw at 16 pixels";
        return std::nullopt;
    }
    const int baseline = static_cast<int>(face->size->metrics.ascender >> 6);
    CharacterSet set{};
    for (int code = 1; code < 255; ++code) {
        const FT_UInt index =
            FT_Get_Char_Index(face, codepage::cp437ToUnicode(static_cast<uint8_t>(code)));
        if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0 ||
            face->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_MONO) {
            missing.push_back(static_cast<uint8_t>(code));
            continue;
        }
        place(face->glyph, baseline, set[static_cast<size_t>(code)]);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (!missing.empty()) {
        why = "it lacks " + std::to_string(missing.size()) + " of code page 437's characters";
        return std::nullopt;
    }
    return set;
}

}  // namespace pcfont
