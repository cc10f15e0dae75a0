#include "runtime/run_error.h"

#include <cstdint>

#include "runtime/console.h"
#include "runtime/short_string.h"
#include "runtime/system.h"

namespace rt {

namespace {

void appendHex4(ShortString& text, uint16_t value) {
    constexpr char digits[] = "0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4)
        text += digits[(value >> shift) & 0xF];
}

void appendDecimal(ShortString& text, uint8_t value) {
    char digits[3];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value = static_cast<uint8_t>(value / 10);
    } while (value != 0);
    while (n > 0)
        text += digits[--n];
}

}  // namespace

ErrorPlace errorPlace(const void* returnAddress) {
    uint32_t distance = 0;
    if (returnAddress == nullptr || !codeDistance(returnAddress, distance))
        return {};
    const uint32_t linear = distance & 0xFFFFF;
    return ErrorPlace{static_cast<uint16_t>((linear >> 16) << 12),
                      static_cast<uint16_t>(linear & 0xFFFF)};
}

void runErrorAt(uint8_t code, const void* returnAddress) {
    const ErrorPlace place = errorPlace(returnAddress);
    ShortString text("Runtime error ");
    appendDecimal(text, code);
    text += " at ";
    appendHex4(text, place.segment);
    text += ':';
    appendHex4(text, place.offset);
    text += '.';
    writeLn(text);
    halt(code);
}

void runError(uint8_t code) {
    runErrorAt(code, __builtin_return_address(0));
}

}  // namespace rt
