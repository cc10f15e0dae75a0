#include "app/host_options.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using app::HostCommandLine;
using app::HostOptions;
using machine::Adapter;
using machine::MouseKind;
using Action = HostOptions::Action;

HostCommandLine docviewLike() {
    machine::MachineConfig pc;
    pc.mouse = MouseKind::ThreeButtons;
    pc.printer.target = "LPT1.PRN";
    pc.printer.ownFileOnly = true;
    return {"docview", "docview 0.1", app::allAdapters, app::allMice, pc};
}

app::ParsedOptions parse(const std::vector<std::string_view>& args,
                         const HostCommandLine& host = docviewLike()) {
    return app::parseHostOptions(host, args);
}

// Why the command line was refused; empty when it was taken.
std::string refusalOf(const app::ParsedOptions& parsed) {
    return parsed ? std::string() : parsed.error().reason;
}

std::string joined(const std::vector<std::string_view>& args) {
    std::string s;
    for (std::string_view a : args)
        s += std::string(a) + " ";
    return s;
}

TEST(HostOptions, BuildThePcTheyName) {
    const struct {
        std::vector<std::string_view> args;
        Adapter adapter;
        uint8_t rows, startMode;
        MouseKind mouse;
    } cases[] = {
        {{}, Adapter::VgaColour, 25, 3, MouseKind::ThreeButtons},
        {{"--adapter", "mda"}, Adapter::Mda, 25, 7, MouseKind::ThreeButtons},
        {{"--adapter=hercules"}, Adapter::Hercules, 25, 7, MouseKind::ThreeButtons},
        {{"--adapter", "cga", "--mouse", "none"}, Adapter::Cga, 25, 3, MouseKind::None},
        {{"--adapter", "ega", "--rows", "43"}, Adapter::EgaColour, 43, 3, MouseKind::ThreeButtons},
        {{"--adapter=ega-mono", "--rows=43"}, Adapter::EgaMono, 43, 7, MouseKind::ThreeButtons},
        {{"--adapter", "mcga", "--mouse=2"}, Adapter::Mcga, 25, 3, MouseKind::TwoButtons},
        {{"--rows", "50"}, Adapter::VgaColour, 50, 3, MouseKind::ThreeButtons},
        // The rows may come before the adapter that can show them.
        {{"--rows=50", "--adapter", "vga-mono"}, Adapter::VgaMono, 50, 7, MouseKind::ThreeButtons},
        {{"--adapter", "vga", "--rows", "43"}, Adapter::VgaColour, 43, 3, MouseKind::ThreeButtons},
        {{"--adapter", "VGA-Mono"}, Adapter::VgaMono, 25, 7, MouseKind::ThreeButtons},
        // The last of a repeated option counts.
        {{"--adapter", "mda", "--adapter", "cga"}, Adapter::Cga, 25, 3, MouseKind::ThreeButtons},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joined(c.args));
        const app::ParsedOptions o = parse(c.args);
        ASSERT_TRUE(o) << o.error().reason;
        ASSERT_EQ(o->action, Action::Run);
        EXPECT_EQ(o->config.adapter, c.adapter);
        EXPECT_EQ(o->config.textRows, c.rows);
        EXPECT_EQ(o->config.startMode, c.startMode);
        EXPECT_EQ(o->config.mouse, c.mouse);
        EXPECT_FALSE(o->config.virtualClock) << "the rest of the PC is the program's default";
    }
}

// The one option about the terminal rather than the PC.
TEST(HostOptions, TheColourModeForATerminalThatAnswersWrongly) {
    const struct {
        std::vector<std::string_view> args;
        app::ColourMode mode;
    } cases[] = {
        {{}, app::ColourMode::Auto},
        {{"--colour", "palette"}, app::ColourMode::Palette},
        {{"--colour=direct"}, app::ColourMode::Direct},
        {{"--color", "256"}, app::ColourMode::Xterm256},
        {{"--colour=256", "--colour", "Auto"}, app::ColourMode::Auto},
    };
    for (const auto& c : cases) {
        const app::ParsedOptions o = parse(c.args);
        ASSERT_TRUE(o) << joined(c.args) << o.error().reason;
        ASSERT_EQ(o->action, Action::Run);
        EXPECT_EQ(o->colour, c.mode) << joined(c.args);
    }
    EXPECT_EQ(refusalOf(parse({"--colour", "16"})),
              "unknown colour mode '16'; choose from auto, palette, direct, 256");
}

// A file, a device or a command line of the host's: the value is taken whole, spaces, '>' and
// all, for the shell to read when a printout starts. A target the user names is taken as it
// stands; only the host's own default is held to a file of the user's own.
TEST(HostOptions, ThePrinterGoesWhereverTheValueNames) {
    const struct {
        std::vector<std::string_view> args;
        const char* target;
        bool ownFileOnly;
    } cases[] = {
        {{}, "LPT1.PRN", true},
        {{"--printer", "pages.txt"}, "pages.txt", false},
        {{"--printer=/dev/usb/lp0"}, "/dev/usb/lp0", false},
        {{"--printer", "|lp -d office"}, "|lp -d office", false},
        {{"--printer=|cat > /tmp/out.txt"}, "|cat > /tmp/out.txt", false},
        {{"--printer", "a=b.prn"}, "a=b.prn", false},
        {{"--printer", "one", "--printer", "two"}, "two", false},
        {{"--printer", "LPT1.PRN"}, "LPT1.PRN", false},
    };
    for (const auto& c : cases) {
        const app::ParsedOptions o = parse(c.args);
        ASSERT_TRUE(o) << joined(c.args) << o.error().reason;
        ASSERT_EQ(o->action, Action::Run);
        EXPECT_EQ(o->config.printer.target, c.target) << joined(c.args);
        EXPECT_EQ(o->config.printer.ownFileOnly, c.ownFileOnly) << joined(c.args);
        EXPECT_EQ(o->config.printer.state, machine::PrinterState::Ready) << joined(c.args);
    }
}

TEST(HostOptions, HelpAndVersionAnswerWhateverFollows) {
    const struct {
        std::vector<std::string_view> args;
        std::optional<Action> action;  // none: refused
    } cases[] = {
        {{"--help"}, Action::ShowHelp},
        {{"--version"}, Action::ShowVersion},
        {{"--adapter", "mda", "--version"}, Action::ShowVersion},
        {{"--help", "--no-such-option"}, Action::ShowHelp},
        {{"--adapter", "mda", "--rows", "50", "--help"}, Action::ShowHelp},
        {{"--no-such-option", "--help"}, std::nullopt},
    };
    for (const auto& c : cases) {
        const app::ParsedOptions o = parse(c.args);
        EXPECT_EQ(o ? std::optional(o->action) : std::nullopt, c.action) << joined(c.args);
    }
}

TEST(HostOptions, RefuseWhatTheyCannotMeanAndSayWhy) {
    const struct {
        std::vector<std::string_view> args;
        const char* error;
    } cases[] = {
        {{"--no-such-option"}, "unknown option '--no-such-option'"},
        {{"-h"}, "unknown option '-h'"},
        {{"CREWMRPH.DOC"}, "unexpected argument 'CREWMRPH.DOC'"},
        {{"--adapter"}, "option '--adapter' needs a value"},
        {{"--adapter", "--rows", "50"}, "option '--adapter' needs a value"},
        {{"--help=please"}, "option '--help' takes no value"},
        {{"--adapter", "xga"},
         "unknown adapter 'xga'; choose from mda, hercules, cga, ega, ega-mono, mcga, vga, "
         "vga-mono"},
        {{"--adapter="},
         "unknown adapter ''; choose from mda, hercules, cga, ega, ega-mono, "
         "mcga, vga, vga-mono"},
        {{"--rows", "24"}, "unknown row count '24'; choose from 25, 43, 50"},
        {{"--mouse", "1"}, "unknown mouse '1'; choose from none, 2, 3"},
        {{"--adapter", "mda", "--rows", "43"},
         "mda cannot show 43 rows; adapters that can: ega, ega-mono, vga, vga-mono"},
        {{"--rows", "43", "--adapter", "hercules"},
         "hercules cannot show 43 rows; adapters that can: ega, ega-mono, vga, vga-mono"},
        {{"--adapter", "mcga", "--rows", "50"},
         "mcga cannot show 50 rows; adapters that can: vga, vga-mono"},
        {{"--adapter", "ega", "--rows", "50"},
         "ega cannot show 50 rows; adapters that can: vga, vga-mono"},
        {{"--printer"}, "option '--printer' needs a value"},
        {{"--printer", "--rows", "25"}, "option '--printer' needs a value"},
        {{"--printer="}, "option '--printer' needs a file, a device or '|COMMAND'"},
        {{"--printer", "|"}, "option '--printer' needs a command after '|'"},
        {{"--printer=| \t "}, "option '--printer' needs a command after '|'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(refusalOf(parse(c.args)), c.error) << joined(c.args);
    }
}

// A program offers the values it lists, under its own names if it likes, and no others.
TEST(HostOptions, EachProgramOffersItsOwnValues) {
    static constexpr app::Choice<Adapter> adapters[] = {{"colour", Adapter::VgaColour},
                                                        {"mono", Adapter::VgaMono}};
    static constexpr app::Choice<MouseKind> mice[] = {{"3", MouseKind::ThreeButtons}};
    HostCommandLine host = docviewLike();
    host.program = "viewer2";
    host.adapters = adapters;
    host.mice = mice;

    const app::ParsedOptions mono = parse({"--adapter", "mono", "--rows", "50"}, host);
    ASSERT_TRUE(mono) << mono.error().reason;
    ASSERT_EQ(mono->action, Action::Run);
    EXPECT_EQ(mono->config.adapter, Adapter::VgaMono);
    EXPECT_EQ(refusalOf(parse({"--adapter", "cga"}, host)),
              "unknown adapter 'cga'; choose from colour, mono");
    EXPECT_EQ(refusalOf(parse({"--mouse", "none"}, host)), "unknown mouse 'none'; choose from 3");

    const std::string text = app::usage(host);
    EXPECT_NE(text.find("Usage: viewer2 [options]"), std::string::npos) << text;
    EXPECT_NE(text.find("video adapter (default colour):\n                    colour, mono\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("43 on colour, mono; 50 on colour, mono"), std::string::npos) << text;
}

// A program may take one argument that is no option, and leave out the options that say
// nothing about it; those are then unknown, and the usage does not offer them.
TEST(HostOptions, AProgramTakesItsOperandAndOffersOnlyItsOptions) {
    HostCommandLine host = docviewLike();
    host.program = "picshow";
    host.mice = {};
    host.rows = {};
    host.printer = false;
    host.operand = "FILE.EXE";
    host.operandHelp = "It shows FILE.EXE.";
    host.graphics = true;

    const app::ParsedOptions none = parse({}, host);
    ASSERT_TRUE(none) << none.error().reason;
    ASSERT_EQ(none->action, Action::Run);
    EXPECT_EQ(none->operand, std::nullopt);
    const app::ParsedOptions one = parse({"--adapter", "ega", "OTHER.EXE"}, host);
    ASSERT_TRUE(one) << one.error().reason;
    ASSERT_EQ(one->action, Action::Run);
    EXPECT_EQ(one->operand, "OTHER.EXE");
    EXPECT_EQ(one->config.adapter, Adapter::EgaColour);
    EXPECT_EQ(parse({"--graphics=sixel"}, host)->graphics, app::GraphicsMode::Sixel);
    EXPECT_EQ(refusalOf(parse({"--graphics", "png"}, host)),
              "unknown way of drawing pictures 'png'; choose from auto, symbols, sixel, kitty, "
              "iterm");
    EXPECT_EQ(refusalOf(parse({"--graphics", "sixel"})), "unknown option '--graphics'")
        << "a program without pictures does not offer it";

    const struct {
        std::vector<std::string_view> args;
        const char* error;
    } refused[] = {
        {{"A.EXE", "B.EXE"}, "unexpected argument 'B.EXE'"},
        {{"--rows", "50"}, "unknown option '--rows'"},
        {{"--mouse=2"}, "unknown option '--mouse'"},
        {{"--printer", "x"}, "unknown option '--printer'"},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(refusalOf(parse(c.args, host)), c.error) << joined(c.args);
    }
    // Without an operand of its own a program takes none.
    EXPECT_EQ(refusalOf(parse({"A.EXE"})), "unexpected argument 'A.EXE'");

    // "--" ends the options: a name that looks like one is the operand.
    const struct {
        std::vector<std::string_view> args;
        const char* operand;
    } named[] = {
        {{"--", "-odd.exe"}, "-odd.exe"},
        {{"--", "--help"}, "--help"},
        {{"--adapter", "ega", "--", "--"}, "--"},
    };
    for (const auto& c : named) {
        const app::ParsedOptions o = parse(c.args, host);
        ASSERT_TRUE(o) << joined(c.args) << o.error().reason;
        ASSERT_EQ(o->action, Action::Run);
        EXPECT_EQ(o->operand, c.operand) << joined(c.args);
    }
    EXPECT_EQ(refusalOf(parse({"--", "A.EXE", "-b"}, host)), "unexpected argument '-b'");
    EXPECT_EQ(refusalOf(parse({"-odd.exe"}, host)), "unknown option '-odd.exe'");

    const std::string text = app::usage(host);
    EXPECT_TRUE(text.starts_with("Usage: picshow [options] [FILE.EXE]\n")) << text;
    EXPECT_NE(text.find("It shows FILE.EXE.\n"), std::string::npos) << text;
    EXPECT_NE(text.find("--graphics HOW"), std::string::npos) << text;
    for (const char* absent : {"--rows", "--mouse", "--printer"})
        EXPECT_EQ(text.find(absent), std::string::npos) << absent << " in\n" << text;
}

// What the host prints and the exit code it ends with, without running the program.
struct Answer {
    std::optional<int> code;
    std::string out, err;
};

Answer answer(const std::vector<std::string_view>& args) {
    const HostCommandLine host = docviewLike();
    char *outText = nullptr, *errText = nullptr;
    size_t outSize = 0, errSize = 0;
    std::FILE* out = open_memstream(&outText, &outSize);
    std::FILE* err = open_memstream(&errText, &errSize);
    Answer a;
    a.code = app::answerWithoutRunning(host, app::parseHostOptions(host, args), out, err);
    std::fclose(out);
    std::fclose(err);
    a.out.assign(outText, outSize);
    a.err.assign(errText, errSize);
    std::free(outText);
    std::free(errText);
    return a;
}

TEST(HostOptions, AnswersOnTheRightStreamWithTheRightExitCode) {
    const Answer help = answer({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(help.out, app::usage(docviewLike()));
    EXPECT_EQ(help.err, "");

    const Answer version = answer({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, "docview 0.1\n");

    const Answer refused = answer({"--adapter", "xga"});
    EXPECT_EQ(refused.code, app::refusedExitCode);
    EXPECT_EQ(refused.out, "");
    EXPECT_TRUE(refused.err.starts_with("docview: unknown adapter 'xga'; choose from mda, "))
        << refused.err;
    EXPECT_TRUE(refused.err.ends_with("\n\n" + app::usage(docviewLike()))) << refused.err;

    // An argument is written back escaped: it could hold a terminal's control sequences.
    const Answer escaped = answer({"--adapter", "\x1b[2J"});
    EXPECT_TRUE(escaped.err.starts_with("docview: unknown adapter '\\x1b[2J'")) << escaped.err;

    const Answer run = answer({"--adapter", "mda"});
    EXPECT_EQ(run.code, std::nullopt);
    EXPECT_EQ(run.out + run.err, "");
}

TEST(HostOptions, UsageNamesEveryValueAndTheDefaultsWithin80Columns) {
    const std::string text = app::usage(docviewLike());
    size_t lineStart = 0;
    for (size_t end; (end = text.find('\n', lineStart)) != std::string::npos; lineStart = end + 1)
        EXPECT_LE(end - lineStart, 80u) << text.substr(lineStart, end - lineStart);
    for (const char* line : {
             "Usage: docview [options]\n",
             "  --adapter KIND    video adapter (default vga):\n"
             "                    mda, hercules, cga, ega, ega-mono, mcga, vga, vga-mono\n",
             "  --rows N          text rows (default 25): 25, 43, 50\n"
             "                    43 on ega, ega-mono, vga, vga-mono; 50 on vga, vga-mono\n",
             "  --mouse BUTTONS   mouse buttons (default 3): none, 2, 3\n",
             "  --printer TARGET  where printouts go (default LPT1.PRN): a file, appended to;\n"
             "                    a device file; or '|COMMAND', which gets each printout\n",
             "  --help ",
             "  --version ",
         })
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin:\n" << text;
}

}  // namespace

// docview's own: how FILE's text is shown, and the PC's memory, from its conventional 640K to
// 1G in the units people write.
TEST(HostOptions, TheTextMappingAndTheMemoryOfAViewer) {
    HostCommandLine host = docviewLike();
    host.operand = "FILE";
    host.textMapping = true;
    host.memory = true;
    using machine::LineEnds;
    using machine::TextEncoding;
    const struct {
        std::vector<std::string_view> args;
        TextEncoding encoding;
        LineEnds lines;
        uint32_t memory;
    } cases[] = {
        {{"A.TXT"}, TextEncoding::Auto, LineEnds::Auto, 64u << 20},
        {{"--encoding", "utf-8", "A.TXT"}, TextEncoding::Utf8, LineEnds::Auto, 64u << 20},
        {{"--encoding=CP437", "--lines=dos", "A.TXT"},
         TextEncoding::Cp437,
         LineEnds::Dos,
         64u << 20},
        {{"--memory", "640K"}, TextEncoding::Auto, LineEnds::Auto, 640u << 10},
        {{"--memory=1g"}, TextEncoding::Auto, LineEnds::Auto, 1u << 30},
        {{"--memory", "256MB"}, TextEncoding::Auto, LineEnds::Auto, 256u << 20},
        {{"--memory", "1024m"}, TextEncoding::Auto, LineEnds::Auto, 1u << 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joined(c.args));
        const app::ParsedOptions o = parse(c.args, host);
        ASSERT_TRUE(o) << o.error().reason;
        ASSERT_EQ(o->action, Action::Run);
        EXPECT_EQ(o->config.mappedText.encoding, c.encoding);
        EXPECT_EQ(o->config.mappedText.lines, c.lines);
        EXPECT_EQ(o->config.memoryLimit, c.memory);
    }
    const std::string range = "option '--memory' takes a size from 640K to 1G, such as 256M; not ";
    const struct {
        std::vector<std::string_view> args;
        std::string error;
    } refused[] = {
        {{"--memory", "639K"}, range + "'639K'"},
        {{"--memory", "1025M"}, range + "'1025M'"},
        {{"--memory", "99999999999999999999G"}, range + "'99999999999999999999G'"},
        {{"--memory", "64"}, range + "'64'"},
        {{"--memory", "M"}, range + "'M'"},
        {{"--memory", "64Q"}, range + "'64Q'"},
        {{"--encoding", "latin1", "A.TXT"},
         "unknown encoding 'latin1'; choose from auto, cp437, utf-8"},
        {{"--lines", "unix", "A.TXT"}, "unknown kind of line ends 'unix'; choose from auto, dos"},
        {{"--encoding", "utf-8"},
         "options '--encoding' and '--lines' say how FILE is shown; name it, e.g. docview "
         "--encoding utf-8 CREWMRPH.DOC"},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(refusalOf(parse(c.args, host)), c.error) << joined(c.args);
    }
    for (const char* option : {"--encoding", "--lines", "--memory"})
        EXPECT_EQ(refusalOf(parse({option, "auto"})),
                  "unknown option '" + std::string(option) + "'")
            << "a program that does not offer it";
    const std::string text = app::usage(host);
    for (const char* line : {"  --encoding HOW    ", "  --lines HOW       ",
                             "  --memory SIZE     the PC's memory for the program (default 64M)"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
}
