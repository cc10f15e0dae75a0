// picshow on the virtual PC, shown in this terminal: the picture program runs its display code
// on a load image in the PC's memory, its own or that of another picture program.
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "app/descriptor_room.h"
#include "app/host_options.h"
#include "app/picture_program.h"
#include "app/printable_name.h"
#include "app/terminal_choice.h"
#include "app/terminal_required.h"
#include "app/user_file.h"
#include "crew_version.h"
#include "frontend/profile_detection.h"
#include "frontend/terminal_host.h"
#include "machine/core/config.h"
#include "machine/core/machine.h"
#include "machine/dos/dos_prompt.h"
#include "machine/dos/program_loader.h"
#include "picshow/display.h"
#include "picshow_program.h"

namespace {

using machine::Adapter;

// The cards the picture program tells apart, and a PC with none at all.
constexpr app::Choice<Adapter> picshowAdapters[] = {
    {"vga", Adapter::VgaColour}, {"mcga", Adapter::Mcga},         {"ega", Adapter::EgaColour},
    {"cga", Adapter::Cga},       {"hercules", Adapter::Hercules}, {"mda", Adapter::Mda},
    {"none", Adapter::None},
};

// A VGA PC without mouse or printer; text rows do not matter to a graphics program.
app::HostCommandLine picshowCommandLine() {
    static const std::string version = std::string("picshow ") + crew::version;
    app::HostCommandLine c{"picshow", version, picshowAdapters, {}, {}};
    c.rows = {};
    c.printer = false;
    c.graphics = true;
    c.operand = "FILE.EXE";
    c.operandHelp =
        "It shows its own picture, or the one FILE.EXE carries (a picture program "
        "made by\npicpack).";
    return c;
}

// Whether the host can run `file` as a picture program.
outcome::Expected<void> checkProgram(std::span<const uint8_t> file) {
    const auto image = machine::loadImageOf(file);
    if (!image)
        return outcome::refusalOf(image);
    return app::checkPictureProgram(*image);
}

int refuseProgram(std::string_view name, const std::string& why) {
    std::fprintf(stderr, "picshow: cannot run %s: %s\n", app::printable(name).c_str(), why.c_str());
    return app::refusedExitCode;
}

int runInTerminal(const app::HostOptions& options, std::span<const uint8_t> program,
                  const std::string& commandLine) {
    frontend::TerminalHostOptions hostOptions;
    hostOptions.programName = "picshow";
    hostOptions.profile = app::chosenProfile(options.colour);
    hostOptions.graphics = app::chosenGraphics(options.graphics);
    frontend::TerminalHost host(hostOptions);
    try {
        machine::Machine pc(options.config, host);
        machine::showCommandLine(pc, commandLine);
        const auto loaded = machine::loadExecutable(pc, program);
        if (!loaded) {
            host.restore();
            return refuseProgram(options.operand.value_or("picshow"), loaded.error().reason);
        }
        return pc.run([] { picshow::showPicture(); });
    } catch (const machine::InputEnded& e) {
        host.restore();
        std::fprintf(stderr, "\r\npicshow: %s\n", e.what);
    } catch (const std::exception& e) {
        host.restore();
        std::fprintf(stderr, "\r\npicshow: %s\n", e.what());
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const app::HostCommandLine commandLine = picshowCommandLine();
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    // Everything is read and checked before the terminal is taken, so that a refused command
    // line or program leaves it untouched.
    const app::ParsedOptions parsed = app::parseHostOptions(commandLine, args);
    if (const auto code = app::answerWithoutRunning(commandLine, parsed, stdout, stderr)) {
        if (parsed && parsed->action == app::HostOptions::Action::ShowHelp) {
            const std::string found = frontend::describeThisTerminal();
            if (!found.empty())
                std::printf("\nThis terminal, asked now: %s.\n", found.c_str());
        }
        return *code;
    }
    const app::HostOptions& options = *parsed;
    std::vector<uint8_t> file;
    std::span<const uint8_t> program(picshow::shippedProgram, picshow::shippedProgramSize);
    std::string shown = "picshow";
    if (options.operand) {
        if (const auto readable = app::checkUserFile(*options.operand); !readable)
            return refuseProgram(*options.operand, readable.error().reason);
        auto read = app::readPictureProgram(*options.operand);
        if (!read)
            return refuseProgram(*options.operand, read.error().reason);
        file = std::move(*read);
        program = file;
        shown += " " + *options.operand;
    }
    if (const auto runnable = checkProgram(program); !runnable)
        return refuseProgram(options.operand.value_or("picshow"), runnable.error().reason);
    if (const auto terminals = app::checkTerminals(0, 1); !terminals) {
        std::fprintf(stderr, "picshow: %s\n", terminals.error().reason.c_str());
        return app::refusedExitCode;
    }
    if (const std::string shortage = app::descriptorShortage(); !shortage.empty()) {
        std::fprintf(stderr, "picshow: cannot run: %s\n", shortage.c_str());
        return 1;
    }
    return runInTerminal(options, program, shown);
}
