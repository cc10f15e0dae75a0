#include "frontend/profile_detection.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "frontend/palette_commands.h"
#include "frontend/terminal_probe.h"
#include "tests/frontend/pty.h"

namespace {

using frontend::GraphicsProtocol;
using frontend::PaletteControl;
using testing_support::Pty;

// A terminal on the other side of the pty, answering the questions it is asked in the order it
// is asked them, as the kind of terminal it plays does, and keeping its 16 slots as they are
// set, so that a test sees what the probe left in them.
struct FakeTerminal {
    bool answers = true;          // the primary attributes and cursor reports
    bool palette = false;         // takes and reports colour slots
    bool slotNumber = true;       // says which slot it reports (tmux leaves it out)
    bool onlySetSlots = false;    // reports only slots a program set (tmux)
    bool theme = false;           // with onlySetSlots: a theme set every slot before
    bool margins = false;         // knows mode 69
    const char* typedFirst = "";  // keys the user typed just before the answers came
    bool repeats = false;         // knows REP: "x" and two repeats put the cursor in column 4
    bool kitty = false;           // takes kitty's graphics query
    bool sixel = false;           // names sixel graphics (4) among its primary attributes
    bool itermCellSize = false;   // tells its cell size in the iTerm2 protocol
    bool cellSize = false;        // tells a cell's size in pixels (CSI 16 t): 9 by 18
    bool areaSize = false;        // tells its text area in pixels (CSI 14 t): 800 by 575
    const char* version = "";     // its answer to XTVERSION, if any
    const char* attributes = "62;22";
    int lateMs = 0;  // the second half of each round's answers comes this much later
};

// What a fake slot holds at first: a colour of its own, or nothing (unset in tmux).
std::optional<std::string> firstSlot(const FakeTerminal& t, int slot) {
    if (t.onlySetSlots && !t.theme)
        return std::nullopt;
    char text[32];
    std::snprintf(text, sizeof text, "rgb:%02x%02x/%02x%02x/0000", slot * 16, slot * 16, 255 - slot,
                  255 - slot);
    return std::string(text);
}

class AnsweringTerminal {
  public:
    AnsweringTerminal(Pty& pty, const FakeTerminal& t) : pty_(pty), t_(t) {
        for (int slot = 0; slot < 16; ++slot)
            slots_[slot] = firstSlot(t, slot);
        thread_ = std::thread([this] { run(); });
    }
    ~AnsweringTerminal() { stop(); }
    void stop() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    std::array<std::optional<std::string>, 16> slots_;
    bool kittyAsked_ = false;
    std::string asked_;

  private:
    void run() {
        bool typed = false;
        // What came before the stop is all taken: one more read after it.
        for (bool last = false; !last;) {
            last = stop_;
            const std::string chunk = pty_.output();
            if (chunk.empty())
                continue;
            asked_ += chunk;
            std::string reply = typed ? "" : t_.typedFirst;
            typed = true;
            for (size_t at = 0; at < chunk.size(); ++at)
                reply += answer(std::string_view(chunk).substr(at));
            if (t_.lateMs > 0 && reply.size() > 1) {
                pty_.type(reply.substr(0, reply.size() / 2));
                std::this_thread::sleep_for(std::chrono::milliseconds(t_.lateMs));
                reply.erase(0, reply.size() / 2);
            }
            if (!reply.empty())
                pty_.type(reply);
        }
    }
    std::string answer(std::string_view rest) {
        int slot = 0, used = 0;
        char colour[8] = {};
        if (std::sscanf(std::string(rest.substr(0, 12)).c_str(), "\x1b]4;%d;?\a%n", &slot, &used) ==
                1 &&
            used > 0 && t_.palette && slot >= 0 && slot < 16) {
            if (!slots_[slot])
                return {};
            return "\x1b]4;" + (t_.slotNumber ? std::to_string(slot) + ";" : "") + *slots_[slot] +
                   "\a";
        }
        if (std::sscanf(std::string(rest.substr(0, 20)).c_str(), "\x1b]4;%d;#%6[0-9a-f]\a", &slot,
                        colour) == 2 &&
            t_.palette) {
            const std::string c(colour);
            slots_[slot] = "rgb:" + c.substr(0, 2) + c.substr(0, 2) + "/" + c.substr(2, 2) +
                           c.substr(2, 2) + "/" + c.substr(4, 2) + c.substr(4, 2);
            return {};
        }
        if (std::sscanf(std::string(rest.substr(0, 12)).c_str(), "\x1b]4;%d;rgb:%n", &slot,
                        &used) == 1 &&
            used > 0 && t_.palette) {
            const size_t end = rest.find('\a');
            slots_[slot] = std::string(rest.substr(used - 4, end - (used - 4)));
            return {};
        }
        if (std::sscanf(std::string(rest.substr(0, 12)).c_str(), "\x1b]104;%d\a", &slot) == 1 &&
            t_.palette) {
            slots_[slot] = t_.onlySetSlots ? std::nullopt : firstSlot(t_, slot);
            return {};
        }
        if (rest.starts_with("\x1b]104\a"))
            ADD_FAILURE() << "a bare OSC 104 resets every slot";
        if (rest.starts_with("\x1b[?69$p") && t_.margins)
            return "\x1b[?69;2$y";
        if (rest.starts_with("\x1b[>0q") && *t_.version != '\0')
            return std::string("\x1bP>|") + t_.version + "\x1b\\";
        if (rest.starts_with("\x1b[6n") && t_.answers)
            return t_.repeats ? "\x1b[3;4R" : "\x1b[3;2R";  // for "x" and for a wide one
        if (rest.starts_with("\x1b_Gi=31,")) {
            kittyAsked_ = true;
            return t_.kitty ? "\x1b_Gi=31;OK\x1b\\" : "";
        }
        if (rest.starts_with("\x1b]1337;ReportCellSize\a") && t_.itermCellSize)
            return "\x1b]1337;ReportCellSize=18.0;9.0;1.0\x1b\\";
        if (rest.starts_with("\x1b[16t") && t_.cellSize)
            return "\x1b[6;18;9t";
        if (rest.starts_with("\x1b[14t") && t_.areaSize)
            return "\x1b[4;575;800t";
        if (rest.starts_with("\x1b[c") && t_.answers)
            return std::string("\x1b[?") + (t_.sixel ? "62;4;22" : t_.attributes) + "c";
        return {};
    }

    Pty& pty_;
    FakeTerminal t_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST(ProfileDetection, TheTerminalsAnswersChooseTheWayOfDrawing) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> env;
        FakeTerminal terminal;
        PaletteControl palette;
        bool margins = false, repeats = false;
        const char* typed = "";
        GraphicsProtocol graphics = GraphicsProtocol::Symbols;
        int cellWidth = 0, cellHeight = 0;
        bool erases = true;
    };
    const Case cases[] = {
        {"xterm: palette, margins, repeats",
         {{"TERM", "xterm-256color"}},
         {.palette = true, .margins = true, .repeats = true, .version = "XTerm(379)"},
         PaletteControl::Osc4,
         true,
         true},
        // Over a slow link the answers that come after the first wait are still the probe's,
        // not keys.
        {"a slow link: half of each round's answers 500 ms late",
         {{"TERM", "xterm-256color"}},
         {.palette = true,
          .margins = true,
          .repeats = true,
          .version = "XTerm(379)",
          .lateMs = 500},
         PaletteControl::Osc4,
         true,
         true},
        // tmux answers only for slots a program set: the test colour's answer is the only one,
        // and the palette is found on the first run as on every other.
        {"a fresh tmux pane, a key typed",
         {{"TERM", "tmux-256color"}, {"TMUX", "/tmp/tmux-0/default,1,0"}},
         {.palette = true,
          .slotNumber = false,
          .onlySetSlots = true,
          .typedFirst = "q",
          .kitty = true,
          .version = "tmux 3.3a",
          .attributes = "1;2"},
         PaletteControl::Osc4,
         false,
         false,
         "q"},
        {"a tmux pane whose theme set every slot",
         {{"TERM", "screen"}, {"TMUX", "/tmp/tmux-0/default,1,0"}},
         {.palette = true,
          .slotNumber = false,
          .onlySetSlots = true,
          .theme = true,
          .version = "tmux 3.3a"},
         PaletteControl::Osc4},
        // A tmux whose environment says nothing of it (TERM changed by hand, an ssh session
        // inside it) is known by its name.
        {"tmux by its name alone",
         {{"TERM", "xterm-256color"}},
         {.palette = true,
          .slotNumber = false,
          .onlySetSlots = true,
          .kitty = true,
          .version = "tmux 3.3a"},
         PaletteControl::Osc4},
        {"attributes only", {{"TERM", "xterm"}}, {}, PaletteControl::None},
        {"no answer at all", {{"TERM", "dumb-ish"}}, {.answers = false}, PaletteControl::None},
        {"the Linux console, not asked",
         {{"TERM", "linux"}},
         {.answers = false},
         PaletteControl::LinuxConsole},
        {"kitty: its pictures before sixels, a cell's size, no background colour erase",
         {{"TERM", "xterm-kitty"}},
         {.palette = true,
          .repeats = true,
          .kitty = true,
          .sixel = true,
          .cellSize = true,
          .areaSize = true,
          .version = "kitty(0.26.5)"},
         PaletteControl::Osc4,
         false,
         true,
         "",
         GraphicsProtocol::Kitty,
         9,
         18,
         false},
        {"sixels",
         {{"TERM", "xterm-256color"}},
         {.palette = true, .sixel = true},
         PaletteControl::Osc4,
         false,
         false,
         "",
         GraphicsProtocol::Sixel},
        {"the iTerm2 protocol's cell size",
         {{"TERM", "xterm-256color"}},
         {.itermCellSize = true},
         PaletteControl::None,
         false,
         false,
         "",
         GraphicsProtocol::Iterm},
        // VTE tells no cell size; its text area over 80 by 25 cells makes its cells' shape.
        {"VTE: the cell from the text area",
         {{"TERM", "xterm-256color"}, {"VTE_VERSION", "7006"}},
         {.palette = true, .areaSize = true, .attributes = "65;1;9"},
         PaletteControl::Osc4,
         false,
         false,
         "",
         GraphicsProtocol::Symbols,
         10,
         23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pty pty(80, 25);
        frontend::TerminalSession session(pty.terminalFd(), pty.terminalFd(), false);
        AnsweringTerminal terminal(pty, c.terminal);
        const auto before = terminal.slots_;
        std::string typed;
        const auto start = std::chrono::steady_clock::now();
        const frontend::TerminalProfile p =
            frontend::detectProfile(session, typed, [&c](const char* name) -> const char* {
                const auto it = c.env.find(name);
                return it == c.env.end() ? nullptr : it->second.c_str();
            });
        const auto took = std::chrono::steady_clock::now() - start;
        session.restore();
        terminal.stop();
        EXPECT_EQ(p.palette, c.palette);
        EXPECT_EQ(p.leftRightMargins, c.margins);
        EXPECT_EQ(p.repeat, c.repeats);
        EXPECT_EQ(p.repeatWide, c.repeats);
        EXPECT_EQ(typed, c.typed);
        EXPECT_EQ(p.graphics, c.graphics);
        EXPECT_EQ(p.cellWidth, c.cellWidth);
        EXPECT_EQ(p.cellHeight, c.cellHeight);
        EXPECT_EQ(p.backgroundColourErase, c.erases);
        const bool multiplexer = c.terminal.version == std::string_view("tmux 3.3a");
        EXPECT_EQ(terminal.kittyAsked_,
                  c.terminal.answers && !multiplexer && c.palette != PaletteControl::LinuxConsole);
        if (!c.terminal.answers && c.palette == PaletteControl::None) {
            EXPECT_GE(took, std::chrono::milliseconds(frontend::probeTimeoutMs));
        } else if (c.terminal.lateMs == 0) {
            EXPECT_LT(took, std::chrono::milliseconds(2 * frontend::probeTimeoutMs));
        }
        // The slot the probe borrowed is given back as it was, and the profile knows what
        // every slot held.
        EXPECT_EQ(terminal.slots_, before);
        for (int slot = 0; slot < 16; ++slot) {
            const std::optional<std::string> read =
                p.slotsBefore[slot] ? std::optional(p.slotsBefore[slot]->text()) : std::nullopt;
            EXPECT_EQ(read, c.terminal.palette && c.palette == PaletteControl::Osc4 ? before[slot]
                                                                                    : std::nullopt)
                << "slot " << slot;
        }
    }
}

// --help asks the terminal too: it leaves the palette as it found it.
TEST(ProfileDetection, ThePaletteIsPutBackOnEveryWayOut) {
    struct Case {
        const char* what;
        FakeTerminal terminal;
    };
    const Case cases[] = {
        {"xterm", {.palette = true, .version = "XTerm(379)"}},
        {"a fresh tmux pane",
         {.palette = true, .slotNumber = false, .onlySetSlots = true, .version = "tmux 3.3a"}},
        {"a themed tmux pane",
         {.palette = true,
          .slotNumber = false,
          .onlySetSlots = true,
          .theme = true,
          .version = "tmux 3.3a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pty pty(80, 25);
        frontend::TerminalSession session(pty.terminalFd(), pty.terminalFd(), false);
        AnsweringTerminal terminal(pty, c.terminal);
        const auto before = terminal.slots_;
        std::string typed;
        frontend::TerminalProfile p = frontend::detectProfile(
            session, typed, [](const char*) -> const char* { return nullptr; });
        ASSERT_EQ(p.palette, PaletteControl::Osc4);
        // The program paints every slot, then ends: the restore gives back what was read.
        frontend::TextColours black{};
        session.write(frontend::setSlots(p.palette, black, std::nullopt));
        session.setResetBytes(frontend::restoreSlots(p));
        session.restore();
        terminal.stop();
        EXPECT_EQ(terminal.slots_, before);
    }
}

// A palette the user chose (--colour palette) asks nothing of what the terminal can do, but
// still reads the 16 slots, so that a theme comes back at the end; other choices ask nothing.
TEST(ProfileDetection, AChosenPaletteStillReadsTheSlots) {
    const FakeTerminal themedTmux{.palette = true,
                                  .slotNumber = false,
                                  .onlySetSlots = true,
                                  .theme = true,
                                  .typedFirst = "k",
                                  .version = "tmux 3.3a"};
    for (const PaletteControl chosen : {PaletteControl::Osc4, PaletteControl::None}) {
        SCOPED_TRACE(static_cast<int>(chosen));
        Pty pty(80, 25);
        frontend::TerminalSession session(pty.terminalFd(), pty.terminalFd(), false);
        AnsweringTerminal terminal(pty, themedTmux);
        frontend::TerminalProfile profile;
        profile.palette = chosen;
        std::string typed;
        const frontend::TerminalProfile p = frontend::withSlotsRead(session, profile, typed);
        session.restore();
        terminal.stop();
        EXPECT_EQ(p.palette, chosen);
        EXPECT_EQ(terminal.asked_.find("\x1b]4;1;#"), std::string::npos) << "no test colour";
        EXPECT_EQ(terminal.asked_.find("\x1b[?69$p"), std::string::npos) << "nothing else asked";
        if (chosen == PaletteControl::Osc4) {
            for (int slot = 0; slot < 16; ++slot) {
                ASSERT_TRUE(p.slotsBefore[slot].has_value()) << slot;
                EXPECT_EQ(p.slotsBefore[slot]->text(), terminal.slots_[slot]) << slot;
            }
            EXPECT_EQ(typed, "k");
        } else {
            EXPECT_EQ(terminal.asked_.find("\x1b]4;"), std::string::npos);
        }
    }
}

}  // namespace
