#pragma once
#include <cstdint>

#include "cpu/registers.h"
#include "machine/video/video_modes.h"

namespace machine {

using cpu::Registers;

class Machine;
class VideoAdapter;

// Interrupt 10h: the video BIOS of the configured adapter. It keeps its state where the real
// one does, in the BIOS data area, and its mirror of the display in BiosVideoMirror; it sets
// the adapter's colour registers through the adapter, as a program would.
class VideoBios {
  public:
    explicit VideoBios(VideoAdapter& adapter);

    // The power-on mode set: the configured start mode with the configured number of rows.
    void start();
    // Answers one call; false when this BIOS does not know the function (registers unchanged).
    bool handle(Registers& r);

    // 00h. Bit 7 of the mode keeps video memory as it is. False for a mode the adapter lacks.
    bool setMode(uint8_t modeByte);

    // Brings the display state's cursor in line with the BIOS data area, where programs may
    // also have written it.
    void syncCursor() { mirrorCursor(); }

  private:
    // Cursor, pages and text output (video_text.cpp).
    void setCursorShape(uint16_t shape);
    void setCursorPosition(uint8_t page, uint8_t column, uint8_t row);
    uint8_t cursorColumn(uint8_t page) const;
    uint8_t cursorRow(uint8_t page) const;
    bool selectPage(uint8_t page);
    void scroll(const Registers& r, bool up);
    void readCell(Registers& r);
    void writeCells(const Registers& r, bool withAttribute);
    // Writes one character as a terminal would; attribute -1 keeps the cell's attribute.
    void teletype(uint8_t page, uint8_t ch, int attribute = -1);
    void writeString(const Registers& r);
    uint32_t cellAddress(uint8_t page, uint8_t column, uint8_t row) const;
    void scrollWindow(uint8_t page, int lines, uint8_t top, uint8_t left, uint8_t bottom,
                      uint8_t right, uint8_t attribute);
    uint8_t pages() const;
    // Whether the mode keeps characters in memory: text written in a graphics mode would
    // need glyphs drawn, which this BIOS does not do; it moves the cursor only.
    bool textInMemory() const { return mode_ != nullptr && !mode_->graphics; }
    uint8_t lastColumn() const;
    uint8_t lastRow() const;
    void mirrorCursor();

    // Palette registers and colour registers, 10h (video_palette_bios.cpp).
    bool paletteService(Registers& r);
    bool setBlink(bool on);

    // Character generator 11h, alternate select 12h, display combination 1Ah and state
    // information 1Bh (video_info_bios.cpp).
    bool characterService(Registers& r);
    bool characterInformation(Registers& r);
    bool alternateSelect(Registers& r);
    bool displayCombination(Registers& r);
    bool stateInformation(Registers& r);
    // Lays the text screen out anew for a font of `height` scan lines.
    void setCharacterHeight(uint8_t height);
    void setRows(uint8_t rows, uint8_t height);
    void setColourSelect(uint8_t which, uint8_t value);

    void writeModeData(const VideoMode& mode);
    void clearMemory(const VideoMode& mode);
    void writeAdapterInfo();
    void placeRomTables();

    Machine& m_;
    VideoAdapter& adapter_;
    const VideoMode* mode_ = nullptr;
    uint16_t scanLines_;  // of the text modes; a VGA can be switched to 200, 350 or 400
};

// Where the BIOS keeps the tables that 1Bh and 1130h point at.
struct RomTables {
    uint16_t segment;
    uint16_t functionality;  // offset of the static functionality table
    uint16_t font8x8, font8x14, font8x16;
};
RomTables romTablesFor(bool optionRom);

}  // namespace machine
