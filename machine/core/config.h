#pragma once
#include <cstdint>
#include <optional>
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
    None,       // no display adapter at all: nothing answers in the video range
};

bool isMonochrome(Adapter a);

enum class MouseKind : uint8_t { None, TwoButtons, ThreeButtons };

// What the interrupt 33h vector holds when no mouse driver is installed.
enum class NoDriverVector : uint8_t { Nil, IretStub };

// What the printer on the first parallel port is doing when the machine starts.
enum class PrinterState : uint8_t {
    Ready,       // on line with paper: takes every byte
    OffLine,     // switched off line, or off: not ready
    OutOfPaper,  // takes nothing until paper is loaded
    Busy,        // stays busy: every byte times out in the BIOS
    Error,       // on line but signalling a fault of its own (a jam): every byte is a write fault
};

// The printer on LPT1 and where its bytes go on the host.
struct PrinterConfig {
    PrinterState state = PrinterState::Ready;
    // Empty: the bytes are kept in memory (Printer::output). "|COMMAND": each printout is piped
    // to COMMAND, run by /bin/sh. Anything else is a host path: a file the bytes are appended
    // to, or a device file they are written to.
    std::string target;
    // A target the host chose itself, not one its user named: a file in a folder others may
    // write to as well, where a link or another user's file can stand in its place. It is
    // taken only as a regular file of the user's own with no other name, reached without
    // following a link, and made for its owner alone. A target the user named is taken as it
    // stands: a link, a device.
    bool ownFileOnly = false;
    // A host file the printer never writes into, whatever the target names: the document the
    // program shows (same device and inode). Empty: none.
    std::string keepOut;
    // Faults that strike mid-print: after this many bytes (counted from the machine's start)
    // the paper runs out, or the printer signals a fault. Either stays until it is cleared
    // (Printer::setState), as on a real printer that needs a hand.
    std::optional<uint64_t> paperRunsOutAfter;
    std::optional<uint64_t> errorAfter;
};

struct DateTime {
    uint16_t year = 2026;
    uint8_t month = 12, day = 22;
    uint8_t hour = 12, minute = 0, second = 0, hundredths = 0;
};

// How DOS shows the text of a host's mapped file, as a program reads it. Auto looks at the file:
// UTF-8 when it is valid UTF-8 and holds characters above 127, and Unix line ends when it has
// line feeds and no CR LF. The mapped text is code page 437 with CR LF line ends; a file that is
// neither is shown byte for byte.
enum class TextEncoding : uint8_t { Auto, Cp437, Utf8 };
enum class LineEnds : uint8_t { Auto, Dos };
struct TextMapping {
    TextEncoding encoding = TextEncoding::Auto;
    LineEnds lines = LineEnds::Auto;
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

    PrinterConfig printer;

    std::string currentDirectory;  // host directory behind DOS's current directory; empty: cwd
    // A host file that DOS finds in its current directory under `mappedName` (upper case,
    // "NAME.EXT"), read-only, whatever stands there: a host's way to hand a program one file
    // of its user's without copying it. Empty: none.
    std::string mappedName;
    std::string mappedFile;
    TextMapping mappedText;
};

}  // namespace machine
