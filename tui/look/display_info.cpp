#include "tui/look/display_info.h"

#include "runtime/heap.h"
#include "runtime/system.h"

namespace tui {

DisplayInfo* displayInfo = nullptr;

namespace {

constexpr uint8_t videoInterrupt = 0x10;
constexpr uint8_t equipmentInterrupt = 0x11;
constexpr uint8_t monoTextMode = 7;
constexpr uint8_t greyTextMode = 2;
constexpr uint8_t defaultRows = 25;

// The active display code of the display combination service.
AdapterKind kindFromDisplayCode(uint8_t code) {
    switch (code) {
        case 0x00:
            return AdapterKind::NoDisplay;
        case 0x01:
            return AdapterKind::MonoAdapter;
        case 0x04:
            return AdapterKind::EgaColour;
        case 0x05:
            return AdapterKind::EgaMono;
        case 0x07:
            return AdapterKind::VgaMono;
        case 0x08:
            return AdapterKind::VgaColour;
        case 0x0A:
        case 0x0C:
            return AdapterKind::McgaColour;
        case 0x0B:
            return AdapterKind::McgaMono;
        default:
            return AdapterKind::CgaAdapter;
    }
}

// Machines older than the EGA: the equipment word's initial video mode (bits 4 and 5) is 3
// for a monochrome card.
AdapterKind kindFromEquipment() {
    rt::Registers r;
    rt::intr(equipmentInterrupt, r);
    const auto initialMode = static_cast<uint8_t>((r.ax >> 4) & 0x3);
    return initialMode == 3 ? AdapterKind::MonoAdapter : AdapterKind::CgaAdapter;
}

// Text rows from the character generator's information; a BIOS without the service leaves
// DL as it was (0). FFh would make 256 rows, which a byte cannot hold: treated as unknown.
uint8_t readTextRows() {
    rt::Registers r;
    r.ax = 0x1130;
    r.bx = 0x0000;
    r.dx = 0x0000;
    rt::intr(videoInterrupt, r);
    const uint8_t lastRow = r.dl();
    if (lastRow == 0 || lastRow == 0xFF)
        return defaultRows;
    return static_cast<uint8_t>(lastRow + 1);
}

}  // namespace

bool isMonochromeKind(AdapterKind kind) {
    return kind == AdapterKind::MonoAdapter || kind == AdapterKind::McgaMono ||
           kind == AdapterKind::EgaMono || kind == AdapterKind::VgaMono;
}

AdapterKind detectAdapter() {
    rt::Registers combination;
    combination.ax = 0x1A00;
    rt::intr(videoInterrupt, combination);
    if (combination.al() == 0x1A)
        return kindFromDisplayCode(combination.bl());

    rt::Registers ega;
    ega.setAh(0x12);
    ega.bx = 0x0010;
    rt::intr(videoInterrupt, ega);
    if (ega.bx == 0x0010)
        return kindFromEquipment();
    return ega.bh() == 0 ? AdapterKind::EgaColour : AdapterKind::EgaMono;
}

uint8_t readVideoMode() {
    rt::Registers r;
    r.setAh(0x0F);
    rt::intr(videoInterrupt, r);
    return r.al();
}

void DisplayInfo::init() {
    adapterKind = detectAdapter();
    videoSegment = readVideoMode() == monoTextMode ? 0xB000 : 0xB800;
    // The toolkit lays out 80 columns whatever the BIOS says.
    columns = 80;
    rows = readTextRows();
}

bool DisplayInfo::isColourDisplay() const {
    if (isMonochromeKind(adapterKind))
        return false;
    return readVideoMode() != greyTextMode;
}

uint8_t* DisplayInfo::getVideoBase() const {
    return rt::realPtr(videoSegment, 0);
}

void startDisplayInfo() {
    displayInfo = rt::make<DisplayInfo>();
    displayInfo->init();
}

}  // namespace tui
