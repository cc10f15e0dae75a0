#include "tools/picpack/generated_source.h"

#include <cstdio>

namespace picpack {

GeneratedSource byteArraySources(std::string_view qualifiedName, std::string_view headerName,
                                 std::string_view origin, std::string_view description,
                                 std::span<const uint8_t> bytes) {
    const size_t split = qualifiedName.rfind("::");
    const std::string space(split == std::string_view::npos ? std::string_view{}
                                                            : qualifiedName.substr(0, split));
    const std::string name(split == std::string_view::npos ? qualifiedName
                                                           : qualifiedName.substr(split + 2));
    const std::string size = name + "Size";
    const std::string made = "// Made by " + std::string(origin) + "; edit that instead.\n";
    const std::string open = space.empty() ? "" : "namespace " + space + " {\n\n";
    const std::string close = space.empty() ? "" : "\n}  // namespace " + space + "\n";

    GeneratedSource out;
    out.header = made + "#pragma once\n#include <cstddef>\n#include <cstdint>\n\n" + open + "// " +
                 std::string(description) + "\nconstexpr size_t " + size + " = " +
                 std::to_string(bytes.size()) + ";\nextern const uint8_t " + name + "[" + size +
                 "];\n" + close;

    out.source = made + "#include \"" + std::string(headerName) + "\"\n\n" + open +
                 "const uint8_t " + name + "[" + size + "] = {";
    for (size_t i = 0; i < bytes.size(); ++i) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X,", bytes[i]);
        out.source += i % 12 == 0 ? "\n    " : " ";
        out.source += hex;
    }
    out.source += "\n};\n" + close;
    return out;
}

}  // namespace picpack
