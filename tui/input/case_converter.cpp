#include "tui/input/case_converter.h"

#include "runtime/heap.h"

namespace tui {

CaseConverter* caseConverter = nullptr;

char defaultUpper(char ch) {
    return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 32) : ch;
}

char defaultLower(char ch) {
    return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch + 32) : ch;
}

void CaseConverter::init() {
    lowerLetters_.fill(0);
    for (char ch = 'a'; ch <= 'z'; ++ch)
        setLowerLetter(static_cast<uint8_t>(ch), true);
    upper_ = defaultUpper;
    lower_ = defaultLower;
}

bool CaseConverter::isLowerLetter(uint16_t code) const {
    if (code > 255)
        return false;
    return (lowerLetters_[code >> 3] >> (code & 7) & 1) != 0;
}

void CaseConverter::setLowerLetter(uint8_t code, bool isLower) {
    const auto bit = static_cast<uint8_t>(1u << (code & 7));
    uint8_t& byte = lowerLetters_[code >> 3];
    byte = static_cast<uint8_t>(isLower ? byte | bit : byte & ~bit);
}

void startCaseConverter() {
    caseConverter = rt::make<CaseConverter>();
    caseConverter->init();
}

}  // namespace tui
