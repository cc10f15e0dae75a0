#include "machine/dos/host_paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <vector>

#include "machine/core/machine.h"
#include "machine/dos/dos_errors.h"

namespace machine {

std::string upper(std::string_view s) {
    std::string u(s);
    for (char& c : u)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return u;
}

bool isDirectory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

bool exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

}  // namespace

bool findIgnoringCase(const std::string& directory, const std::string& name, std::string& found) {
    DIR* d = opendir(directory.empty() ? "." : directory.c_str());
    if (d == nullptr)
        return false;
    const std::string wanted = upper(name);
    bool ok = false;
    while (const dirent* e = readdir(d)) {
        if (upper(e->d_name) == wanted) {
            found = e->d_name;
            ok = true;
            break;
        }
    }
    closedir(d);
    return ok;
}

Resolved resolve(const Machine& m, std::string dosName) {
    if (dosName.size() >= 2 && dosName[1] == ':')
        dosName.erase(0, 2);
    Resolved r;
    if (dosName.empty()) {
        r.error = fileNotFound;
        return r;
    }
    const MachineConfig& config = m.config();
    if (!config.mappedName.empty() && upper(dosName) == config.mappedName) {
        r.path = config.mappedFile;
        r.exists = exists(r.path);
        r.readOnly = true;
        return r;
    }
    const std::string host = m.hostPath(dosName);
    std::vector<std::string> parts;
    for (size_t from = 0; from <= host.size();) {
        size_t to = host.find('/', from);
        if (to == std::string::npos)
            to = host.size();
        if (to > from)
            parts.push_back(host.substr(from, to - from));
        from = to + 1;
    }
    std::string path = !host.empty() && host[0] == '/' ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        auto joined = [&path](const std::string& part) {
            return path.empty() || path.back() == '/' ? path + part : path + "/" + part;
        };
        std::string next = joined(parts[i]);
        std::string match;
        if (!exists(next) && findIgnoringCase(path, parts[i], match))
            next = joined(match);
        if (!last && !isDirectory(next)) {
            r.error = pathNotFound;
            return r;
        }
        path = next;
    }
    if (parts.empty())
        path = host;
    r.path = path;
    r.exists = exists(path);
    return r;
}

}  // namespace machine
