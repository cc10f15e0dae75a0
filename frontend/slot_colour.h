#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace frontend {

// A colour slot's value as a terminal reports it, "rgb:RRRR/GGGG/BBBB" with 1 to 4 hex digits
// a component. It keeps the digits as given, so that putting it back sets exactly what was
// read, and it is rebuilt from the numbers, never copied: the bytes of an answer never go back
// to the terminal.
struct SlotColour {
    std::array<uint16_t, 3> component{};
    std::array<uint8_t, 3> digits{};

    // Nothing unless the text is exactly such a colour.
    static std::optional<SlotColour> parse(std::string_view text);
    std::string text() const;
    // The component's top 8 bits, as 8-bit colour.
    uint8_t byte(int i) const;

    friend bool operator==(const SlotColour&, const SlotColour&) = default;
};

}  // namespace frontend
