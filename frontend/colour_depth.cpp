#include "frontend/colour_depth.h"

#include <array>
#include <cstdlib>
#include <string>
#include <string_view>

namespace frontend {

namespace {

constexpr std::array<uint8_t, 6> cubeLevels{0, 95, 135, 175, 215, 255};

bool isOneOf(std::string_view value, std::initializer_list<std::string_view> choices) {
    for (std::string_view c : choices) {
        if (value == c)
            return true;
    }
    return false;
}

std::string_view lookup(const EnvLookup& env, const char* name) {
    const char* v = env(name);
    return v == nullptr ? std::string_view{} : std::string_view{v};
}

bool termSaysTrueColour(std::string_view term) {
    if (term.ends_with("-direct") || term.find("truecolor") != std::string_view::npos ||
        term.find("24bit") != std::string_view::npos)
        return true;
    return isOneOf(term, {"xterm-kitty", "alacritty", "foot", "foot-extra", "wezterm", "contour",
                          "xterm-ghostty", "iterm2"});
}

bool terminalProgramSaysTrueColour(const EnvLookup& env) {
    if (isOneOf(lookup(env, "TERM_PROGRAM"),
                {"iTerm.app", "WezTerm", "vscode", "Hyper", "ghostty"}))
        return true;
    // GNOME's terminal widget and Konsole draw 24-bit colour but do not always say so.
    const std::string_view vte = lookup(env, "VTE_VERSION");
    if (!vte.empty() && std::atoi(std::string(vte).c_str()) >= 3600)
        return true;
    return !lookup(env, "KONSOLE_VERSION").empty();
}

int nearestCubeStep(uint8_t v) {
    if (v < 48)
        return 0;
    if (v < 115)
        return 1;
    return (v - 35) / 40;
}

int distance(machine::Rgb a, machine::Rgb b) {
    const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    // Weighted as the eye sees differences: green most, blue least.
    return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

}  // namespace

ColourDepth detectColourDepth(const EnvLookup& env) {
    const std::string_view forced = lookup(env, colourDepthVariable);
    if (isOneOf(forced, {"24bit", "truecolor", "truecolour", "24"}))
        return ColourDepth::TrueColour;
    if (isOneOf(forced, {"256", "8bit"}))
        return ColourDepth::Xterm256;

    if (isOneOf(lookup(env, "COLORTERM"), {"truecolor", "24bit"}))
        return ColourDepth::TrueColour;
    if (termSaysTrueColour(lookup(env, "TERM")))
        return ColourDepth::TrueColour;
    if (terminalProgramSaysTrueColour(env))
        return ColourDepth::TrueColour;
    return ColourDepth::Xterm256;
}

ColourDepth detectColourDepth() {
    return detectColourDepth([](const char* name) { return std::getenv(name); });
}

machine::Rgb xterm256Colour(uint8_t index) {
    static constexpr std::array<machine::Rgb, 16> system{{
        {0, 0, 0},
        {205, 0, 0},
        {0, 205, 0},
        {205, 205, 0},
        {0, 0, 238},
        {205, 0, 205},
        {0, 205, 205},
        {229, 229, 229},
        {127, 127, 127},
        {255, 0, 0},
        {0, 255, 0},
        {255, 255, 0},
        {92, 92, 255},
        {255, 0, 255},
        {0, 255, 255},
        {255, 255, 255},
    }};
    if (index < 16)
        return system[index];
    if (index >= 232) {
        const auto v = static_cast<uint8_t>(8 + 10 * (index - 232));
        return {v, v, v};
    }
    const int i = index - 16;
    return {cubeLevels[i / 36], cubeLevels[(i / 6) % 6], cubeLevels[i % 6]};
}

uint8_t nearestXterm256(machine::Rgb c) {
    const int r = nearestCubeStep(c.r), g = nearestCubeStep(c.g), b = nearestCubeStep(c.b);
    const auto cube = static_cast<uint8_t>(16 + 36 * r + 6 * g + b);

    const int average = (c.r + c.g + c.b) / 3;
    const int greyStep = average < 8 ? 0 : average > 238 ? 23 : (average - 3) / 10;
    const auto grey = static_cast<uint8_t>(232 + greyStep);

    return distance(c, xterm256Colour(grey)) < distance(c, xterm256Colour(cube)) ? grey : cube;
}

}  // namespace frontend
