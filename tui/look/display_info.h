#pragma once
#include <cstdint>

namespace tui {

// The display adapter as the BIOS reports it. The monochrome kinds are exactly MonoAdapter,
// McgaMono, EgaMono and VgaMono.
enum class AdapterKind : uint8_t {
    NoDisplay = 0,
    MonoAdapter = 1,
    CgaAdapter = 2,  // also every adapter the BIOS names that is not listed here
    McgaMono = 3,
    McgaColour = 4,
    EgaMono = 5,
    EgaColour = 6,
    VgaMono = 7,
    VgaColour = 8,
};

bool isMonochromeKind(AdapterKind kind);

// The adapter through the BIOS: display combination (10h/1Ah), else EGA information (10h/12h),
// else the equipment word's initial video mode.
AdapterKind detectAdapter();
// The BIOS video mode now (10h/0Fh); asked afresh on every call.
uint8_t readVideoMode();

// The text display as it was found at start-up; it never changes afterwards.
class DisplayInfo {
  public:
    // Fills the fields from the BIOS.
    void init();

    // False for the monochrome kinds and, since mode 2 is colour hardware showing grey text,
    // while the video mode is 2; the mode is read at every call.
    bool isColourDisplay() const;
    // Text video memory, videoSegment:0000.
    uint8_t* getVideoBase() const;
    uint8_t getColumns() const { return columns; }
    uint8_t getRows() const { return rows; }
    AdapterKind getAdapterKind() const { return adapterKind; }
    uint16_t getVideoSegment() const { return videoSegment; }

  private:
    uint8_t columns;
    uint8_t rows;
    uint16_t videoSegment;
    AdapterKind adapterKind;
};

// Made by startDisplayInfo on the run-time heap; lives until the program ends.
extern DisplayInfo* displayInfo;
void startDisplayInfo();

}  // namespace tui
