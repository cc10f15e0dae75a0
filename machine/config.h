#pragma once
#include <cstdint>
#include <string>

namespace machine {

enum class Adapter : uint8_t {
    Mda,        // monochrome display adapter, 4 KB at B000h
    Hercules,   // monochrome graphics card, 64 KB at B000h
    Cga,        // colour graphics adapter, 16 KB at B800h
    EgaColour,  // EGA with a colour display
    EgaMono,    // EGA with a monochrome display
    Mcga,       // MCGA (colour display)
    VgaColour,  // VGA with an analog colour display
    VgaMono,    // VGA with an analog monochrome display
};

bool isMonochrome(Adapter a);

enum class MouseKind : uint8_t { None, TwoButtons, ThreeButtons };

// What the interrupt 33h vector holds when no mouse driver is installed.
enum class NoDriverVector : uint8_t { Nil, IretStub };

struct DateTime {
    uint16_t year = 2026;
    uint8_t month = 12, day = 22;
    uint8_t hour = 12, minute = 0, second = 0, hundredths = 0;
};

// A machine is described completely by this record, so a test can build any machine.
struct MachineConfig {
    Adapter adapter = Adapter::VgaColour;
    uint8_t startMode = 3;  // 3 or 7; 2 for a colour adapter in mono text
    uint8_t textRows = 25;  // 25, 43 or 50 (EGA/VGA only)

    bool virtualClock = false;  // real time, or virtual time that only waits advance
    DateTime start;             // the virtual clock's start; ignored by the real clock

    uint32_t memoryLimit = 64u * 1024 * 1024;  // bytes the program's heap may use

    MouseKind mouse = MouseKind::None;
    NoDriverVector noDriverVector = NoDriverVector::Nil;
    bool desqview = false;

    uint8_t printerStatus = 0x90;  // BIOS 17h status byte of LPT1: selected, not busy
    std::string printerFile;       // where LPT1 output goes on the host; empty: kept in memory

    std::string currentDirectory;  // host directory behind DOS's current directory; empty: cwd
};

}  // namespace machine
