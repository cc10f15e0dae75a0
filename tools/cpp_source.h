#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace art {

// C++ source that defines `qualifiedName` (for example "viewer::closingScreen") as a constant
// byte array holding `bytes`, after including `header`, which declares it.
std::string byteArraySource(std::string_view qualifiedName, std::string_view header,
                            std::string_view origin, const std::vector<uint8_t>& bytes);

}  // namespace art
