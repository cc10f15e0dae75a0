#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace picpack {

struct GeneratedSource {
    std::string header;
    std::string source;
};

// A header that declares `qualifiedName` (for example "picshow::picshowImage") as a constant
// byte array, with its size as `qualifiedName` + "Size", and the source that defines it after
// including `headerName`. `origin` says in the first line what made them, `description` in the
// header what the bytes are.
GeneratedSource byteArraySources(std::string_view qualifiedName, std::string_view headerName,
                                 std::string_view origin, std::string_view description,
                                 std::span<const uint8_t> bytes);

}  // namespace picpack
