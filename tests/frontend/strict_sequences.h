#pragma once
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// What a strict terminal would refuse in the front end's output, where a lenient emulator
// would quietly make something of it: a colour component above 255, an SGR parameter the
// front end has no business sending, an escape sequence that is cut short or unknown, a
// control character, broken UTF-8. Empty when all is well; else the first fault, and where.
inline std::string strictFault(std::string_view s) {
    const auto fault = [&](size_t at, const std::string& what) {
        return what + " at byte " + std::to_string(at);
    };
    const auto numbers = [](std::string_view params) {
        std::vector<long> out;
        size_t start = 0;
        for (size_t i = 0; i <= params.size(); ++i) {
            if (i == params.size() || params[i] == ';') {
                const std::string p(params.substr(start, i - start));
                out.push_back(p.empty() ? 0 : std::strtol(p.c_str(), nullptr, 10));
                start = i + 1;
            }
        }
        return out;
    };
    const auto sgrFault = [&](std::string_view params) -> std::string {
        const std::vector<long> n = numbers(params);
        for (size_t i = 0; i < n.size(); ++i) {
            const long p = n[i];
            if (p == 38 || p == 48) {
                if (i + 1 < n.size() && n[i + 1] == 2 && i + 4 < n.size()) {
                    for (size_t k = i + 2; k <= i + 4; ++k)
                        if (n[k] < 0 || n[k] > 255)
                            return "colour component " + std::to_string(n[k]);
                    i += 4;
                } else if (i + 1 < n.size() && n[i + 1] == 5 && i + 2 < n.size()) {
                    if (n[i + 2] < 0 || n[i + 2] > 255)
                        return "colour index " + std::to_string(n[i + 2]);
                    i += 2;
                } else {
                    return "incomplete colour";
                }
                continue;
            }
            const bool known = p == 0 || p == 4 || p == 5 || p == 24 || p == 25 ||
                               (p >= 30 && p <= 37) || (p >= 40 && p <= 47) ||
                               (p >= 90 && p <= 97) || (p >= 100 && p <= 107);
            if (!known)
                return "SGR parameter " + std::to_string(p);
        }
        return {};
    };
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == 0x1b) {
            if (i + 1 >= s.size())
                return fault(i, "escape at the end");
            const char kind = s[i + 1];
            if (kind == '7' || kind == '8') {
                i += 2;
                continue;
            }
            if (kind == '[') {
                size_t j = i + 2;
                while (j < s.size() && static_cast<unsigned char>(s[j]) >= 0x20 &&
                       static_cast<unsigned char>(s[j]) <= 0x3F)
                    ++j;
                if (j >= s.size())
                    return fault(i, "CSI cut short");
                const auto final = static_cast<unsigned char>(s[j]);
                if (final < 0x40 || final > 0x7E)
                    return fault(i, "CSI without a final byte");
                const std::string_view params = s.substr(i + 2, j - i - 2);
                if (final == 'm') {
                    const std::string f = sgrFault(params);
                    if (!f.empty())
                        return fault(i, f);
                }
                i = j + 1;
                continue;
            }
            if (kind == ']') {
                size_t j = i + 2;
                while (j < s.size() && s[j] != '\a' && s[j] != '\x1b')
                    ++j;
                if (j >= s.size())
                    return fault(i, "OSC cut short");
                if (s[j] == '\x1b' && (j + 1 >= s.size() || s[j + 1] != '\\'))
                    return fault(i, "OSC ended by an escape");
                i = j + (s[j] == '\a' ? 1 : 2);
                continue;
            }
            return fault(i, std::string("unknown escape ") + kind);
        }
        if (c < 0x20 && c != '\r' && c != '\n' && c != '\b')
            return fault(i, "control character " + std::to_string(c));
        if (c < 0x80) {
            ++i;
            continue;
        }
        const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
        if (extra < 0 || i + static_cast<size_t>(extra) >= s.size())
            return fault(i, "broken UTF-8");
        for (int k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0xC0) != 0x80)
                return fault(i, "broken UTF-8");
        i += static_cast<size_t>(extra) + 1;
    }
    return {};
}

}  // namespace testing_support
