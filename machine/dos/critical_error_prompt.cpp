#include <string>

#include "machine/bios/teletype.h"
#include "machine/core/machine.h"
#include "machine/dos/critical_error.h"

namespace machine {

namespace {

constexpr uint16_t characterDeviceAttribute = 0x8000;
constexpr uint16_t headerAttribute = 4, headerName = 10;
constexpr size_t nameLength = 8;

const char* faultText(uint16_t driverError) {
    switch (driverError) {
        case driverNotReady:
            return "Not ready";
        case driverOutOfPaper:
            return "Printer out of paper";
        case driverWriteFault:
            return "Write fault";
        default:
            return "General failure";
    }
}

// "device PRN" from the driver's header at BP:SI; a disk names its drive from AL instead.
std::string whatFailed(Machine& m, const Registers& r) {
    const uint32_t header = linearAddress(r.bp, r.si);
    const bool device = (r.ah() & critical_flags::characterDevice) != 0 &&
                        (m.peek16(header + headerAttribute) & characterDeviceAttribute) != 0;
    if (!device)
        return std::string("drive ") + static_cast<char>('A' + r.al());
    std::string name;
    for (size_t i = 0; i < nameLength; ++i)
        name += static_cast<char>(m.peek8(header + headerName + static_cast<uint32_t>(i)));
    name.erase(name.find_last_not_of(' ') + 1);
    return "device " + name;
}

uint8_t readKey(Machine& m) {
    Registers k;
    k.setAh(0x00);
    m.interrupt(0x16, k);
    return k.al();
}

// The key of an answer the user typed: A, R, I or F in either case.
bool answerOf(uint8_t key, uint8_t& answer) {
    switch (key | 0x20) {
        case 'i':
            answer = static_cast<uint8_t>(CriticalAnswer::Ignore);
            return true;
        case 'r':
            answer = static_cast<uint8_t>(CriticalAnswer::Retry);
            return true;
        case 'a':
            answer = static_cast<uint8_t>(CriticalAnswer::Abort);
            return true;
        case 'f':
            answer = static_cast<uint8_t>(CriticalAnswer::Fail);
            return true;
        default:
            return false;
    }
}

// What DOS asks when the program has no handler of its own: the fault and the device on one
// line, the four answers on the next; any other key is passed over.
void askTheUser(Machine& m, Registers& r) {
    const char* operation = (r.ah() & critical_flags::writing) != 0 ? "writing" : "reading";
    teletype(m, std::string("\r\n") + faultText(r.di & 0xFF) + " error " + operation + " " +
                    whatFailed(m, r) + "\r\n");
    teletype(m, "Abort, Retry, Ignore, Fail?");
    uint8_t answer = 0;
    uint8_t key = 0;
    do {
        key = readKey(m);
    } while (!answerOf(key, answer));
    teletype(m, key);
    teletype(m, "\r\n");
    r.setAl(answer);
}

}  // namespace

void installErrorPrompt(Machine& m) {
    m.hookInterrupt(0x24, [&m](Registers& r) {
        askTheUser(m, r);
        return true;
    });
}

}  // namespace machine
