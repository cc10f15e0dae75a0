#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace machine {

class Machine;

// DOS names are upper case, host files seldom are.
std::string upper(std::string_view s);

bool isDirectory(const std::string& path);

// The entry of `directory` (empty: the current one) whose name equals `name` but for letter
// case, as DOS finds a name.
bool findIgnoringCase(const std::string& directory, const std::string& name, std::string& found);

// Where a DOS name is on the host.
struct Resolved {
    uint16_t error = 0;  // pathNotFound when a directory on the way is missing
    std::string path;
    bool exists = false;    // false: path is where the file would be made
    bool readOnly = false;  // the machine's mapped file, which programs only read
};

// A DOS name to the host file below the machine's current directory: drive letters name the
// one disk there is; each part of the path is taken as it is when the host has it, else
// matched without regard to letter case. The machine's mapped name in the current directory
// is its mapped file.
Resolved resolve(const Machine& m, std::string dosName);

}  // namespace machine
