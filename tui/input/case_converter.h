#pragma once
#include <array>
#include <cstdint>

namespace tui {

// Letter case for the whole program. The text utilities never change case themselves; they ask
// this object, so a program can swap in its own conversion (a national character set, say)
// in one place.
// 'a'..'z' become 'A'..'Z'; everything else, 128..255 included, is returned as it is.
char defaultUpper(char ch);
// 'A'..'Z' become 'a'..'z'; everything else is returned as it is.
char defaultLower(char ch);

class CaseConverter {
  public:
    using Convert = char (*)(char);

    // The letters 'a'..'z' and the ASCII-only default conversions.
    void init();

    // False for codes above 255.
    bool isLowerLetter(uint16_t code) const;
    char toUpper(char ch) const { return upper_(ch); }
    char toLower(char ch) const { return lower_(ch); }

    void setUpper(Convert upper) { upper_ = upper; }
    void setLower(Convert lower) { lower_ = lower; }
    void setLowerLetter(uint8_t code, bool isLower);

  private:
    std::array<uint8_t, 32> lowerLetters_{};  // one bit per character code
    Convert upper_ = defaultUpper;
    Convert lower_ = defaultLower;
};

// The program's single converter, made on the run-time heap by startCaseConverter().
extern CaseConverter* caseConverter;
void startCaseConverter();

}  // namespace tui
