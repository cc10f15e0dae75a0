#include "machine/dos/dos_prompt.h"

#include <cctype>
#include <filesystem>
#include <string>

#include "machine/bios/teletype.h"
#include "machine/core/machine.h"

namespace machine {

namespace {

// The DOS name of a host directory: its last part, upper case, cut to eight characters.
std::string dosDirectoryName(const std::filesystem::path& dir) {
    std::string name = dir.filename().string();
    if (name.size() > 8)
        name.resize(8);
    for (char& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

}  // namespace

void showCommandLine(Machine& m, std::string_view command) {
    std::error_code error;
    std::filesystem::path dir = m.config().currentDirectory.empty()
                                    ? std::filesystem::current_path(error)
                                    : std::filesystem::path(m.config().currentDirectory);
    std::string prompt = "C:\\";
    if (!error && dir.has_filename())
        prompt += dosDirectoryName(dir);
    prompt += '>';
    teletype(m, prompt);
    teletype(m, command);
    teletype(m, "\r\n");
}

}  // namespace machine
