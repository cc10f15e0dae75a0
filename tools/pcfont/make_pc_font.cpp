// Makes the PC's character set for the browser's display from a font of the PC's dots: C++
// source that defines the 256 glyphs of code page 437 as 8x16 bitmaps.
//
//   make_pc_font FONT.ttf --output pc_font.cpp
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/pcfont/pc_font_raster.h"

int main(int argc, char** argv) {
    if (argc != 4 || std::string(argv[2]) != "--output") {
        std::fprintf(stderr, "usage: make_pc_font FONT.ttf --output FILE.cpp\n");
        return 2;
    }
    std::string why;
    std::vector<uint8_t> missing;
    const auto font = pcfont::rasterisePcFont(argv[1], why, missing);
    if (!font) {
        std::fprintf(stderr, "make_pc_font: %s: %s\n", argv[1], why.c_str());
        return 1;
    }
    const pcfont::CharacterSet& set = *font;
    std::string out = "// Made by make_pc_font from " + std::string(argv[1]) +
                      "; do not edit.\n#include \"web/image/pc_font.h\"\n\nnamespace webimage {\n\n"
                      "const uint8_t pcFont[256][16] = {\n";
    char hex[8];
    for (const pcfont::Glyph& glyph : set) {
        out += "    {";
        for (size_t line = 0; line < glyph.size(); ++line) {
            std::snprintf(hex, sizeof hex, "%s0x%02X", line == 0 ? "" : ", ", glyph[line]);
            out += hex;
        }
        out += "},\n";
    }
    out += "};\n\n}  // namespace webimage\n";
    std::ofstream(argv[3], std::ios::binary) << out;
    return 0;
}
