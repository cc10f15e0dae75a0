#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "frontend/colour_depth.h"
#include "frontend/terminal_profile.h"
#include "frontend/terminal_session.h"

namespace frontend {

// How long a terminal may take to answer the probe; one that answers nothing in this time
// gets direct colour. One that has begun to answer (over a slow link, say) gets longer, so that
// the rest of its answers do not come after the probe and reach the program as keys.
constexpr int probeTimeoutMs = 300;
constexpr int answeringTimeoutMs = 1500;

// What this terminal can do: asked with the probe (terminal_probe.h) when input and output
// are a terminal, else known from the environment. The Linux console, which answers no
// palette question but takes its own palette commands, is known by TERM=linux. Keys typed
// while the probe waits are given back in `typed`. The probe gives back the slot it borrowed
// before it returns; what the 16 slots held is in the profile, for the restore at the end.
TerminalProfile detectProfile(TerminalSession& session, std::string& typed,
                              const EnvLookup& env = nullptr);

// A profile the user chose (--colour) is not asked for; but where it draws through OSC 4 the 16
// slots are read all the same, so that the end gives them back as they were.
TerminalProfile withSlotsRead(TerminalSession& session, TerminalProfile chosen, std::string& typed);

// What the terminal answered of pictures, and the environment, make the way pictures are
// sent: kitty's protocol where the terminal took the query (the picture in 24-bit colour,
// scaled to whole cells by the terminal), iTerm2's where the terminal told its cell size in
// that protocol or says it is iTerm2 (TERM_PROGRAM, LC_TERMINAL) outside a terminal
// multiplexer, which would not pass the picture on, sixel where the primary attributes name
// it, and block symbols everywhere else.
struct GraphicsAnswers {
    bool kitty = false, itermCellSize = false, sixel = false;
};
GraphicsProtocol chooseGraphics(const GraphicsAnswers& answers, const EnvLookup& env);

// A cell's shape in pixels, for pictures: the cell size the terminal told (CSI 16 t), else its
// text area (CSI 14 t) over its size in cells, else what is known of the terminal (VTE, which
// tells neither); 0 by 0 where nothing is known. The size the terminal gives with its size in
// cells (TIOCGWINSZ) goes before all of these, at each picture, since it follows a change of
// font.
struct CellSizeAnswers {
    int cellWidth = 0, cellHeight = 0;
    int areaWidth = 0, areaHeight = 0;
    std::string attributes;  // the primary attributes' list
};
struct CellSize {
    int width = 0, height = 0;
    friend bool operator==(const CellSize&, const CellSize&) = default;
};
CellSize chooseCellSize(const CellSizeAnswers& answers, const std::optional<TerminalSize>& size,
                        const EnvLookup& env);

// Whether an erase fills with the current background colour (background colour erase), from
// the terminal's name as XTVERSION gave it and the environment: not in kitty, nor in GNU
// screen; in tmux and everywhere else.
bool erasesInBackgroundColour(std::string_view version, const EnvLookup& env);

// The same from the environment alone, for a terminal that was not asked.
GraphicsProtocol graphicsFromEnvironment(const EnvLookup& env = nullptr);

// In words, for a user choosing a colour mode: "palette (its 16 slots set to the PC's
// colours), left and right margins".
std::string describeProfile(const TerminalProfile& profile);

// What the terminal on the standard input and output answers, in words; empty when they are
// no terminal. The terminal is left as it was.
std::string describeThisTerminal();

}  // namespace frontend
