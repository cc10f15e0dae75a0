#include "tools/cpp_source.h"

#include <cstdio>

namespace art {

std::string byteArraySource(std::string_view qualifiedName, std::string_view header,
                            std::string_view origin, const std::vector<uint8_t>& bytes) {
    const size_t split = qualifiedName.rfind("::");
    const std::string_view space =
        split == std::string_view::npos ? std::string_view{} : qualifiedName.substr(0, split);
    const std::string_view name =
        split == std::string_view::npos ? qualifiedName : qualifiedName.substr(split + 2);

    std::string out =
        "// Made by crunch_art from " + std::string(origin) + "; edit that instead.\n";
    if (!header.empty())
        out += "#include \"" + std::string(header) + "\"\n";
    out += "\n#include <cstdint>\n\n";
    if (!space.empty())
        out += "namespace " + std::string(space) + " {\n\n";
    out +=
        "extern const uint8_t " + std::string(name) + "[" + std::to_string(bytes.size()) + "];\n";
    out += "const uint8_t " + std::string(name) + "[" + std::to_string(bytes.size()) + "] = {";
    for (size_t i = 0; i < bytes.size(); ++i) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X,", bytes[i]);
        out += i % 12 == 0 ? "\n    " : " ";
        out += hex;
    }
    out += "\n};\n";
    if (!space.empty())
        out += "\n}  // namespace " + std::string(space) + "\n";
    return out;
}

}  // namespace art
