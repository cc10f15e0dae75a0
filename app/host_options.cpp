/*
 * Turns a program's arguments into the settings of its virtual PC, guided by a HostCommandLine
 * that says what the program offers. The parser walks the words once, pairs each option with its
 * value and writes it over a copy of the defaults. Checks that join two settings wait until the
 * walk is done, because options may come in any order. The same tables of names and values serve
 * parsing, refusals and the usage text. A refusal goes back as an Expected, which
 * answerWithoutRunning turns into a message and an exit code.
 */
#include "app/host_options.h"

#include <algorithm>
#include <cctype>

#include "app/printable_name.h"
#include "machine/video/adapter.h"

namespace app {

namespace {

using machine::Adapter;
using machine::MouseKind;

// The order here is the order in which refusals and the usage list the names.
constexpr Choice<Adapter> adapterTable[] = {
    {"mda", Adapter::Mda},       {"hercules", Adapter::Hercules}, {"cga", Adapter::Cga},
    {"ega", Adapter::EgaColour}, {"ega-mono", Adapter::EgaMono},  {"mcga", Adapter::Mcga},
    {"vga", Adapter::VgaColour}, {"vga-mono", Adapter::VgaMono},
};

constexpr Choice<MouseKind> mouseTable[] = {
    {"none", MouseKind::None},
    {"2", MouseKind::TwoButtons},
    {"3", MouseKind::ThreeButtons},
};

// Rows are matched as words, not numbers, so "025" is refused although it means 25.
constexpr Choice<uint8_t> rowTable[] = {{"25", 25}, {"43", 43}, {"50", 50}};

constexpr Choice<ColourMode> colourTable[] = {
    {"auto", ColourMode::Auto},
    {"palette", ColourMode::Palette},
    {"direct", ColourMode::Direct},
    {"256", ColourMode::Xterm256},
};
// The choose and namesOf templates deduce T from a span; a bare array would not match their
// parameter, hence a span beside each table used directly.
constexpr std::span<const Choice<ColourMode>> colourChoices{colourTable};

constexpr Choice<GraphicsMode> graphicsTable[] = {
    {"auto", GraphicsMode::Auto},   {"symbols", GraphicsMode::Symbols},
    {"sixel", GraphicsMode::Sixel}, {"kitty", GraphicsMode::Kitty},
    {"iterm", GraphicsMode::Iterm},
};
constexpr std::span<const Choice<GraphicsMode>> graphicsChoices{graphicsTable};

constexpr Choice<machine::TextEncoding> encodingTable[] = {
    {"auto", machine::TextEncoding::Auto},
    {"cp437", machine::TextEncoding::Cp437},
    {"utf-8", machine::TextEncoding::Utf8},
};
constexpr std::span<const Choice<machine::TextEncoding>> encodingChoices{encodingTable};

constexpr Choice<machine::LineEnds> linesTable[] = {
    {"auto", machine::LineEnds::Auto},
    {"dos", machine::LineEnds::Dos},
};
constexpr std::span<const Choice<machine::LineEnds>> linesChoices{linesTable};

// The EGA's 350 scan lines hold 43 rows of the 8-line font; only the VGA's 400 hold 50.
bool showsRows(Adapter adapter, uint8_t rows) {
    // Just 43 and 50 rows ask something of the adapter. Any other count passes, also one a program
    // lists for itself.
    const machine::AdapterTraits& t = machine::traitsOf(adapter);
    if (rows == 43)
        return t.fontLoading;
    if (rows == 50)
        return t.vga;
    return true;
}

// Compares without regard to case, so "VGA" finds "vga"; words of different length are unequal.
// The casts matter because tolower is undefined for a negative char.
bool sameWord(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// Gives a pointer into the caller's table, or null when no name matches, so it lives as long as
// that table.
template <class T>
const Choice<T>* findByName(std::span<const Choice<T>> choices, std::string_view name) {
    const auto it =
        std::ranges::find_if(choices, [&](const Choice<T>& c) { return sameWord(c.name, name); });
    return it == choices.end() ? nullptr : &*it;
}

// The way back from value to name, for messages. A value the program does not list gives an empty
// name.
template <class T>
std::string_view nameOf(std::span<const Choice<T>> choices, T value) {
    const auto it =
        std::ranges::find_if(choices, [&](const Choice<T>& c) { return c.value == value; });
    return it == choices.end() ? std::string_view{} : it->name;
}

// Joins with commas the names whose values `keep` accepts, in table order; the result is empty
// when it accepts none.
template <class T, class Keep>
std::string namesOf(std::span<const Choice<T>> choices, Keep keep) {
    std::string names;
    for (const Choice<T>& c : choices) {
        if (!keep(c.value))
            continue;
        if (!names.empty())
            names += ", ";
        names += c.name;
    }
    return names;
}

template <class T>
std::string namesOf(std::span<const Choice<T>> choices) {
    return namesOf(choices, [](T) { return true; });
}

// An argument split at its '=': "--rows=50" is "--rows" with "50".
struct Argument {
    // Both views point into the argument's own text, which has to outlive them.
    std::string_view option;
    std::optional<std::string_view> value;
};

// The first '=' splits, so "--printer=a=b" has the value "a=b". "--rows=" has an empty value,
// which is not the same as none. A word without the two dashes stays whole, so a file name may
// contain '='.
Argument splitArgument(std::string_view arg) {
    const size_t equals = arg.find('=');
    if (!arg.starts_with("--") || equals == std::string_view::npos)
        return {arg, std::nullopt};
    return {arg.substr(0, equals), arg.substr(equals + 1)};
}

// The value of an option: after its '=', or the next argument, which it then uses up. An
// option in that place means the value was left out.
std::optional<std::string_view> valueOf(const Argument& arg, std::span<const std::string_view> args,
                                        size_t& i) {
    if (arg.value)
        return arg.value;
    // Moving `i` makes the parser's loop skip the word used as value. One dash is accepted here,
    // but a value that begins with two must be written after '='.
    if (i + 1 < args.size() && !args[i + 1].starts_with("--"))
        return args[++i];
    return std::nullopt;
}

using outcome::refuse;
using Checked = outcome::Expected<void>;

// Sets what one option with its value says; gives the error when the value is not one the
// option takes.
template <class T>
Checked choose(std::span<const Choice<T>> choices, std::string_view what, std::string_view value,
               T& into) {
    // On a refusal `into` keeps what it held.
    if (const Choice<T>* c = findByName(choices, value)) {
        into = c->value;
        return {};
    }
    return refuse("unknown " + std::string(what) + " '" + std::string(value) + "'; choose from " +
                  namesOf(choices));
}

// Any host path or command will do: one that cannot be opened or run shows as a printer that
// is not ready, as it would on the PC, and not as a command line refused. The user named it,
// so it is taken as it stands, a link or a device.
Checked choosePrinter(std::string_view value, machine::PrinterConfig& printer) {
    if (value.empty())
        return refuse("option '--printer' needs a file, a device or '|COMMAND'");
    // A '|' with nothing but blanks after it names no command: for "|" alone the search starts at
    // the end and finds nothing either.
    if (value.starts_with('|') && value.find_first_not_of(" \t", 1) == std::string_view::npos)
        return refuse("option '--printer' needs a command after '|'");
    printer.target = value;
    printer.ownFileOnly = false;
    return {};
}

// A number and its unit, K, M or G (upper or lower case, a B after it allowed), within the
// PC's range.
Checked chooseMemory(std::string_view value, uint32_t& bytes) {
    // Put together first because the three refusals below share it.
    const std::string refusal = "option '--memory' takes a size from " + memoryText(leastMemory) +
                                " to " + memoryText(mostMemory) + ", such as 256M; not '" +
                                std::string(value) + "'";
    size_t digits = 0;
    uint64_t number = 0;
    // Stopping once the number reaches mostMemory keeps the arithmetic within 64 bits: it stays
    // below 10 * 2^30, and even shifted by 30 that is under 2^64. Digits left unread fall into the
    // unit and get the value refused.
    while (digits < value.size() && std::isdigit(static_cast<unsigned char>(value[digits])) &&
           number < mostMemory) {
        number = number * 10 + static_cast<uint64_t>(value[digits] - '0');
        ++digits;
    }
    std::string_view unit = value.substr(digits);
    // "256MB" becomes "256M". A lone "B" is left as it is and is refused below as an unknown unit.
    if (unit.size() == 2 && (unit[1] == 'B' || unit[1] == 'b'))
        unit.remove_suffix(1);
    // A unit is required: "640" is refused, "640K" is not.
    if (digits == 0 || unit.size() != 1)
        return refuse(refusal);
    const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(unit[0])));
    const int shift = u == 'K' ? 10 : (u == 'M' ? 20 : (u == 'G' ? 30 : -1));
    if (shift < 0)
        return refuse(refusal);
    // 640K is 640 << 10 = 655360, exactly leastMemory, and 1G is 1 << 30, exactly mostMemory; both
    // ends are allowed.
    const uint64_t size = number << shift;
    if (size < leastMemory || size > mostMemory)
        return refuse(refusal);
    // The range check has passed, so the size fits in 32 bits.
    bytes = static_cast<uint32_t>(size);
    return {};
}

// Expects an option that takesValue has accepted. The last line relies on this: what no branch
// above caught is taken to be --mouse, so an option added to takesValue needs its own branch here.
Checked applyOption(const HostCommandLine& host, std::string_view option, std::string_view value,
                    HostOptions& options) {
    machine::MachineConfig& config = options.config;
    if (option == "--colour" || option == "--color")
        return choose(colourChoices, "colour mode", value, options.colour);
    if (option == "--graphics")
        return choose(graphicsChoices, "way of drawing pictures", value, options.graphics);
    if (option == "--printer")
        return choosePrinter(value, config.printer);
    if (option == "--adapter")
        return choose(host.adapters, "adapter", value, config.adapter);
    if (option == "--rows")
        return choose(host.rows, "row count", value, config.textRows);
    if (option == "--memory")
        return chooseMemory(value, config.memoryLimit);
    // Noted here and judged after the walk, since the operand may still follow.
    if (option == "--encoding" || option == "--lines")
        options.textMappingGiven = true;
    if (option == "--encoding")
        return choose(encodingChoices, "encoding", value, config.mappedText.encoding);
    if (option == "--lines")
        return choose(linesChoices, "kind of line ends", value, config.mappedText.lines);
    return choose(host.mice, "mouse", value, config.mouse);
}

// The options of this program's host, each with a value.
bool takesValue(const HostCommandLine& host, std::string_view option) {
    return option == "--adapter" || option == "--colour" || option == "--color" ||
           (option == "--rows" && !host.rows.empty()) ||
           (option == "--mouse" && !host.mice.empty()) || (option == "--printer" && host.printer) ||
           (option == "--graphics" && host.graphics) ||
           ((option == "--encoding" || option == "--lines") && host.textMapping) ||
           (option == "--memory" && host.memory);
}

// A program's one argument that is not an option.
Checked takeOperand(const HostCommandLine& host, std::string_view arg, HostOptions& options) {
    // An empty operand name means the program takes none; a second operand is refused rather than
    // replacing the first.
    if (host.operand.empty() || options.operand)
        return refuse("unexpected argument '" + std::string(arg) + "'");
    options.operand = std::string(arg);
    return {};
}

// The rows asked for are ones the adapter can show.
Checked checkRows(const HostCommandLine& host, const machine::MachineConfig& config) {
    // Looks at the final settings, so a default row count is checked too when just the adapter was
    // changed.
    if (showsRows(config.adapter, config.textRows))
        return {};
    // The count is an 8-bit integer; to_string widens it to a number, where appending it directly
    // would add a character.
    const std::string rows = std::to_string(config.textRows);
    return refuse(std::string(nameOf(host.adapters, config.adapter)) + " cannot show " + rows +
                  " rows; adapters that can: " +
                  namesOf(host.adapters, [&](Adapter a) { return showsRows(a, config.textRows); }));
}

}  // namespace

// Picks the largest unit that divides the size without remainder, so nothing is rounded: 1 GB is
// "1G", one and a half is "1536M", and 640 * 1024 is "640K".
std::string memoryText(uint32_t bytes) {
    if (bytes % (1u << 30) == 0)
        return std::to_string(bytes >> 30) + "G";
    if (bytes % (1u << 20) == 0)
        return std::to_string(bytes >> 20) + "M";
    if (bytes % (1u << 10) == 0)
        return std::to_string(bytes >> 10) + "K";
    return std::to_string(bytes) + " bytes";
}

// The tables are private to this file and programs reach them through these spans, so a new table
// entry is offered at once by a program that takes the whole list.
const std::span<const Choice<Adapter>> allAdapters{adapterTable};
const std::span<const Choice<MouseKind>> allMice{mouseTable};
const std::span<const Choice<uint8_t>> allRows{rowTable};

// Starts from the program's defaults and lets later options overwrite earlier ones. The first
// fault ends the reading, so one fault is reported at a time.
ParsedOptions parseHostOptions(const HostCommandLine& host,
                               std::span<const std::string_view> args) {
    HostOptions options;
    options.config = host.defaults;
    bool optionsEnded = false;  // by "--": what follows is the operand, whatever it looks like
    for (size_t i = 0; i < args.size(); ++i) {
        // Just the first "--" is a marker; a second one is taken as the operand.
        if (!optionsEnded && args[i] == "--") {
            optionsEnded = true;
            continue;
        }
        if (optionsEnded) {
            if (Checked taken = takeOperand(host, args[i], options); !taken)
                return outcome::refusalOf(taken);
            continue;
        }
        const Argument arg = splitArgument(args[i]);
        const std::string option(arg.option);
        // Returns at once: words after it are not read and the closing checks are skipped, so
        // "--help --nonsense" shows the help. A fault in an earlier word still wins.
        if (option == "--help" || option == "--version") {
            if (arg.value)
                return refuse("option '" + option + "' takes no value");
            options.action = option == "--help" ? HostOptions::Action::ShowHelp
                                                : HostOptions::Action::ShowVersion;
            return options;
        }
        // An empty argument also counts as an operand, while a lone "-" goes on and is refused as
        // an unknown option.
        if (!option.starts_with("-")) {
            if (Checked taken = takeOperand(host, args[i], options); !taken)
                return outcome::refusalOf(taken);
            continue;
        }
        // Asked before the value is fetched, so an unknown option is named as such and not as one
        // lacking a value.
        if (!takesValue(host, option))
            return refuse("unknown option '" + option + "'");
        const std::optional<std::string_view> value = valueOf(arg, args, i);
        if (!value)
            return refuse("option '" + option + "' needs a value");
        if (Checked applied = applyOption(host, option, *value, options); !applied)
            return outcome::refusalOf(applied);
    }
    if (Checked rows = checkRows(host, options.config); !rows)
        return outcome::refusalOf(rows);
    if (options.textMappingGiven && !options.operand)
        return refuse("options '--encoding' and '--lines' say how " + std::string(host.operand) +
                      " is shown; name it, e.g. " + std::string(host.program) +
                      " --encoding utf-8 CREWMRPH.DOC");
    // Worked out last, from the adapter finally chosen, and it replaces any start mode in the
    // defaults.
    options.config.startMode = machine::isMonochrome(options.config.adapter) ? 7 : 3;
    return options;
}

// One option to a line, its values on the next where they do not fit, within 80 columns.
std::string usage(const HostCommandLine& host) {
    const machine::MachineConfig& d = host.defaults;
    // Names the program's own adapters that can show the rows, by the same test that checkRows
    // applies, so help and refusal agree.
    const auto canShow = [&](uint8_t rows) {
        return namesOf(host.adapters, [&](Adapter a) { return showsRows(a, rows); });
    };
    // Twenty blanks reach the column where the descriptions start: "  --adapter KIND    " is
    // twenty characters long.
    const std::string indent(20, ' ');
    const std::string program(host.program);
    const std::string operand =
        host.operand.empty() ? std::string() : " [" + std::string(host.operand) + "]";
    std::string u = "Usage: " + program + " [options]" + operand + "\n";
    u += "Runs " + program + " on a virtual PC in this terminal; the options describe that PC.\n";
    if (!host.operandHelp.empty())
        u += std::string(host.operandHelp) + "\n";
    u += "\n  --adapter KIND    video adapter (default " +
         std::string(nameOf(host.adapters, d.adapter)) + "):\n";
    u += indent + namesOf(host.adapters) + "\n";
    // The conditions from here on mirror those in takesValue; the two have to change together, or
    // the help would show an option the parser refuses.
    if (!host.rows.empty()) {
        u += "  --rows N          text rows (default " + std::to_string(d.textRows) +
             "): " + namesOf(host.rows) + "\n";
        u += indent + "43 on " + canShow(43) + "; 50 on " + canShow(50) + "\n";
    }
    if (!host.mice.empty()) {
        u += "  --mouse BUTTONS   mouse buttons (default " +
             std::string(nameOf(host.mice, d.mouse)) + "): " + namesOf(host.mice) + "\n";
    }
    if (host.printer) {
        // An empty target is shown as "none", so the brackets are not left blank.
        const std::string printerDefault =
            d.printer.target.empty() ? std::string("none") : d.printer.target;
        u += "  --printer TARGET  where printouts go (default " + printerDefault +
             "): a file, appended to;\n";
        u += indent + "a device file; or '|COMMAND', which gets each printout\n";
    }
    if (host.textMapping) {
        u += "  --encoding HOW    how " + std::string(host.operand) +
             "'s characters are read (default auto: UTF-8\n";
        u += indent + "when the file is valid UTF-8 with characters above 127,\n";
        u += indent + "else cp437, byte for byte): " + namesOf(encodingChoices) + "\n";
        u += "  --lines HOW       " + std::string(host.operand) +
             "'s line ends (default auto: LF shown as CR LF\n";
        u += indent + "when the file has no CR LF, else as they are): " + namesOf(linesChoices) +
             "\n";
        u += indent + "in UTF-8 or with LF line ends, tabs go to every 8th column\n";
    }
    if (host.memory) {
        u += "  --memory SIZE     the PC's memory for the program (default " +
             memoryText(d.memoryLimit) + "):\n";
        u += indent + memoryText(leastMemory) + " to " + memoryText(mostMemory) +
             ", such as 640K, 256M, 1G\n";
    }
    u += "  --colour MODE     how the terminal gets colours (default auto: as it answers\n";
    u += indent + "when asked): " + namesOf(colourChoices) + "\n";
    if (host.graphics) {
        u += "  --graphics HOW    how the terminal gets pictures (default auto: as it answers\n";
        u += indent + "when asked): " + namesOf(graphicsChoices) + "\n";
    }
    u += "  --help            show this and end\n";
    u += "  --version         show the version and end\n";
    return u;
}

// A refusal must be handled first, since there are no options to look into then. It goes to `err`
// with the usage after it, while help and version go to `out` with exit code 0.
std::optional<int> answerWithoutRunning(const HostCommandLine& host, const ParsedOptions& options,
                                        std::FILE* out, std::FILE* err) {
    if (!options) {
        // The program's name is a view that need not end in a zero byte, so its length is passed
        // along. The reason can quote the user's own words and therefore goes through printable.
        std::fprintf(err, "%.*s: %s\n\n%s", static_cast<int>(host.program.size()),
                     host.program.data(), printable(options.error().reason).c_str(),
                     usage(host).c_str());
        return refusedExitCode;
    }
    switch (options->action) {
        case HostOptions::Action::Run:
            return std::nullopt;
        case HostOptions::Action::ShowHelp:
            std::fputs(usage(host).c_str(), out);
            return 0;
        case HostOptions::Action::ShowVersion:
            std::fprintf(out, "%.*s\n", static_cast<int>(host.version.size()), host.version.data());
            return 0;
    }
    // Reached just for a value outside the enum, which is treated like Run.
    return std::nullopt;
}

}  // namespace app
