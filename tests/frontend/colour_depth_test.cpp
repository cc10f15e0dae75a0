#include "frontend/colour_depth.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using frontend::ColourDepth;
using frontend::detectColourDepth;
using Env = std::map<std::string, std::string>;

ColourDepth detect(const Env& env) {
    return detectColourDepth([&env](const char* name) -> const char* {
        const auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    });
}

TEST(ColourDepth, FollowsTheEnvironment) {
    const struct {
        Env env;
        ColourDepth expected;
    } cases[] = {
        {{}, ColourDepth::Xterm256},
        {{{"TERM", "xterm-256color"}}, ColourDepth::Xterm256},
        {{{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}}, ColourDepth::TrueColour},
        {{{"TERM", "screen"}, {"COLORTERM", "24bit"}}, ColourDepth::TrueColour},
        {{{"TERM", "xterm-direct"}}, ColourDepth::TrueColour},
        {{{"TERM", "xterm-kitty"}}, ColourDepth::TrueColour},
        {{{"TERM", "xterm-256color"}, {"VTE_VERSION", "7200"}}, ColourDepth::TrueColour},
        {{{"TERM", "xterm-256color"}, {"VTE_VERSION", "3405"}}, ColourDepth::Xterm256},
        {{{"TERM_PROGRAM", "iTerm.app"}}, ColourDepth::TrueColour},
        // The override wins both ways.
        {{{"COLORTERM", "truecolor"}, {"CREW_COLOURS", "256"}}, ColourDepth::Xterm256},
        {{{"TERM", "vt100"}, {"CREW_COLOURS", "24bit"}}, ColourDepth::TrueColour},
    };
    for (const auto& c : cases) {
        std::string described;
        for (const auto& [k, v] : c.env)
            described += k + "=" + v + " ";
        EXPECT_EQ(detect(c.env), c.expected) << described;
    }
}

TEST(ColourDepth, NearestPaletteEntry) {
    using frontend::nearestXterm256;
    using frontend::xterm256Colour;
    // Every cube and grey entry is its own nearest.
    for (int i = 16; i < 256; ++i)
        EXPECT_EQ(nearestXterm256(xterm256Colour(static_cast<uint8_t>(i))), i) << i;
    // The PC's text colours land on entries close to them.
    const machine::Rgb pc[] = {{0, 0, 170},   {0, 170, 0},    {170, 85, 0},
                               {85, 85, 255}, {255, 255, 85}, {170, 170, 170}};
    for (const machine::Rgb& c : pc) {
        const machine::Rgb n = xterm256Colour(nearestXterm256(c));
        EXPECT_LE(std::abs(n.r - c.r) + std::abs(n.g - c.g) + std::abs(n.b - c.b), 60)
            << int(c.r) << "," << int(c.g) << "," << int(c.b);
    }
    EXPECT_EQ(nearestXterm256({0, 0, 0}), 16);
    EXPECT_EQ(nearestXterm256({255, 255, 255}), 231);
    EXPECT_EQ(nearestXterm256({128, 128, 128}), 244);
}

}  // namespace
