// docview on the virtual PC, shown in this terminal.
#include <climits>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/descriptor_room.h"
#include "app/document_notes.h"
#include "app/host_options.h"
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
#include "machine/dos/host_paths.h"
#include "machine/dos/mapped_text.h"
#include "viewer/docview.h"

namespace {

// The name docview opens in DOS's current directory.
constexpr const char* documentName = "CREWMRPH.DOC";

// The PC docview was made for: VGA colour, text mode 3 with 25 rows, a three-button mouse,
// the real clock; DOS's current directory is the process's. Its printer writes into LPT1.PRN
// there, where printed pages can be read or sent on; in a folder shared with others that name
// could be a trap, so only a file of the user's own is taken. A file named on the command line
// stands in that directory as the document.
app::HostCommandLine docviewCommandLine() {
    machine::MachineConfig pc;
    pc.mouse = machine::MouseKind::ThreeButtons;
    pc.printer.target = "LPT1.PRN";
    pc.printer.ownFileOnly = true;
    static const std::string version = std::string("docview ") + crew::version;
    app::HostCommandLine c{"docview", version, app::allAdapters, app::allMice, pc};
    c.operand = "FILE";
    c.operandHelp =
        "It shows CREWMRPH.DOC of the current directory, or FILE in its place (read-only):\n"
        "a document in code page 437, the PC's character set, such as an .NFO or .DIZ file\n"
        "with box drawing, or a text in UTF-8 or with Unix line ends, shown in code page 437.\n"
        "For example, in the source folder: docview doc/CREWMRPH.DOC";
    c.textMapping = true;
    c.memory = true;
    return c;
}

// The document the PC reads, and what to say of it after the run: the folder's own
// CREWMRPH.DOC stands in DOS's directory as it is, but is handed over as the mapped file too,
// byte for byte, so that the host sees how far it was read.
struct Document {
    std::string shownAs;  // in the notes
    bool missing = false;
};

Document chooseDocument(app::HostOptions& run) {
    machine::MachineConfig& config = run.config;
    if (run.operand) {
        config.mappedName = documentName;
        config.mappedFile = std::filesystem::absolute(*run.operand).string();
        return {*run.operand};
    }
    std::string found = documentName;
    std::error_code error;
    if (!std::filesystem::exists(found, error) &&
        !machine::findIgnoringCase("", documentName, found))
        return {documentName, true};
    if (std::filesystem::is_regular_file(found, error)) {
        config.mappedName = documentName;
        config.mappedFile = std::filesystem::absolute(found).string();
        config.mappedText = {machine::TextEncoding::Cp437, machine::LineEnds::Dos};
    }
    return {documentName};
}

// What the user is told once the terminal is theirs again.
std::string noteAfterRun(machine::Machine& pc, const Document& document, int code) {
    std::error_code error;
    if (document.missing && code == 0)
        return app::noDocumentNote(documentName, std::filesystem::current_path(error).string());
    if (machine::MappedText* text = pc.mappedText())
        return app::cutDocumentNote(document.shownAs, text->reading(), pc.config().memoryLimit);
    return {};
}

int runInTerminal(const app::HostOptions& options, const Document& document, std::string& note) {
    frontend::TerminalHostOptions hostOptions;
    hostOptions.profile = app::chosenProfile(options.colour);
    frontend::TerminalHost host(hostOptions);
    const machine::MachineConfig& config = options.config;
    try {
        machine::Machine pc(config, host);
        machine::showCommandLine(pc, "docview");
        const int code = pc.run([] { viewer::runDocview(); });
        note = noteAfterRun(pc, document, code);
        return code;
    } catch (const machine::InputEnded& e) {
        host.restore();
        std::fprintf(stderr, "\r\ndocview: %s\n", e.what);
    } catch (const std::exception& e) {
        host.restore();
        std::fprintf(stderr, "\r\ndocview: %s\n", e.what());
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const app::HostCommandLine commandLine = docviewCommandLine();
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    // Read before the terminal is taken, so that a refused command line leaves it untouched.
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
    app::HostOptions run = options;
    if (options.operand) {
        const std::string& path = *options.operand;
        std::string fault;
        if (const auto readable = app::checkUserFile(path); !readable)
            fault = readable.error().reason;
        const std::string absolute = std::filesystem::absolute(path).string();
        // DOS reaches the file by its full path, which the host could not open.
        if (fault.empty() && absolute.size() >= PATH_MAX)
            fault = "its full path is " + std::to_string(absolute.size()) +
                    " bytes long, longer than the system takes (" + std::to_string(PATH_MAX) + ")";
        if (!fault.empty()) {
            std::fprintf(stderr, "docview: cannot show %s: %s\n", app::printable(path).c_str(),
                         fault.c_str());
            return app::refusedExitCode;
        }
    }
    if (const auto terminals = app::checkTerminals(0, 1); !terminals) {
        std::fprintf(stderr, "docview: %s\n", terminals.error().reason.c_str());
        return app::refusedExitCode;
    }
    if (const std::string shortage = app::descriptorShortage(); !shortage.empty()) {
        std::fprintf(stderr, "docview: cannot run: %s\n", shortage.c_str());
        return 1;
    }
    const Document document = chooseDocument(run);
    // The document is read-only, also to the printer.
    run.config.printer.keepOut = run.config.mappedFile;
    std::string note;
    const int code = runInTerminal(run, document, note);
    std::fputs(note.c_str(), stderr);
    return code;
}
