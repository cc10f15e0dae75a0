#include "machine/bios/teletype.h"
#include "machine/core/bios_data_area.h"
#include "machine/core/machine.h"
#include "machine/dos/dos_files.h"
#include "machine/dos/program_loader.h"

namespace machine {

namespace {

// Day of the week, 0 Sunday, of a proleptic Gregorian date.
uint8_t weekday(const DateTime& d) {
    const int64_t days = daysFromCivil(d.year, d.month, d.day);  // 1970-01-01 was a Thursday
    return static_cast<uint8_t>(((days % 7) + 11) % 7);
}

// DOS's one dispatcher of 21h: the console, the date and time, vectors, the version, the
// program's prefix and its end here; the file functions in the file services.
bool dosService(Machine& m, DosFileServices& files, Registers& r) {
    switch (r.ah()) {
        case 0x02:  // write a character to the standard output
            consoleOut(m, r.dl());
            return true;
        case 0x09: {  // write a "$"-terminated text at DS:DX
            // The text stays in its segment: the offset wraps, and one segment is the most.
            uint16_t offset = r.dx;
            for (uint32_t n = 0; n < 0x10000; ++n, ++offset) {
                const uint8_t ch = m.peek8(linearAddress(r.ds, offset));
                if (ch == '$')
                    break;
                consoleOut(m, ch);
            }
            return true;
        }
        case 0x2A: {  // get date
            const DateTime d = m.clock().now();
            r.cx = d.year;
            r.setDh(d.month);
            r.setDl(d.day);
            r.setAl(weekday(d));
            return true;
        }
        case 0x2C: {  // get time
            const DateTime d = m.clock().now();
            r.setCh(d.hour);
            r.setCl(d.minute);
            r.setDh(d.second);
            r.setDl(d.hundredths);
            return true;
        }
        case 0x25:  // set interrupt vector AL to DS:DX
            m.setVector(r.al(), r.ds, r.dx);
            return true;
        case 0x35: {  // get interrupt vector AL into ES:BX
            const uint32_t at = r.al() * 4u;
            r.bx = m.peek16(at);
            r.es = m.peek16(at + 2);
            return true;
        }
        case 0x30:  // DOS version 5.0
            r.ax = 0x0005;
            r.bx = 0;
            r.cx = 0;
            return true;
        case 0x62:  // the current program's segment prefix
            r.bx = m.programPrefix();
            return true;
        case 0x4C:  // end the program
            m.exitProgram(r.al());
        default:
            return files.service(r);
    }
}

}  // namespace

void installDos(Machine& m) {
    // Every program runs with a segment prefix; a loaded file gets its own at the same place.
    writeProgramPrefix(m, firstProgramSegment,
                       static_cast<uint16_t>(m.peek16(bda::memorySizeKb) * 64u));
    DosFileServices& files = makeDosFiles(m);
    m.hookInterrupt(0x21, [&m, &files](Registers& r) { return dosService(m, files, r); });
}

}  // namespace machine
