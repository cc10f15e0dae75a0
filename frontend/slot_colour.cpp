#include "frontend/slot_colour.h"

namespace frontend {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<SlotColour> SlotColour::parse(std::string_view text) {
    if (!text.starts_with("rgb:"))
        return std::nullopt;
    text.remove_prefix(4);
    SlotColour colour;
    for (int i = 0; i < 3; ++i) {
        const size_t end = i < 2 ? text.find('/') : text.size();
        if (end == std::string_view::npos || end == 0 || end > 4)
            return std::nullopt;
        uint16_t value = 0;
        for (size_t k = 0; k < end; ++k) {
            const int v = hexValue(text[k]);
            if (v < 0)
                return std::nullopt;
            value = static_cast<uint16_t>(value * 16 + v);
        }
        colour.component[i] = value;
        colour.digits[i] = static_cast<uint8_t>(end);
        text.remove_prefix(i < 2 ? end + 1 : end);
    }
    return colour;
}

std::string SlotColour::text() const {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out = "rgb:";
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            out += '/';
        for (int k = digits[i] - 1; k >= 0; --k)
            out += hex[(component[i] >> (4 * k)) & 15];
    }
    return out;
}

uint8_t SlotColour::byte(int i) const {
    const int n = digits[i];
    const unsigned v = component[i];
    // One digit d means d/15 of full scale; more are a fraction of 16^n - 1.
    const unsigned full = (1u << (4 * n)) - 1;
    return static_cast<uint8_t>((v * 255 + full / 2) / full);
}

}  // namespace frontend
