#pragma once
#include <string>

#include "tests/support/test_machine.h"

namespace testing_support {

// The characters of one row of the colour text page, trailing blanks and zeros cut.
inline std::string rowText(testing_support::TestMachine& tm, int y, int columns = 80) {
    std::string row;
    for (int x = 1; x <= columns; ++x) {
        const auto ch = static_cast<char>(tm.charAt(x, y));
        row += ch == 0 ? ' ' : ch;
    }
    row.erase(row.find_last_not_of(' ') + 1);
    return row;
}

}  // namespace testing_support
