#pragma once
#include <stdexcept>
#include <string>

namespace picpack {

// A fault in what the packer was given (an input it cannot read, a picture the format or the
// display cannot take), told in words for the person who gave it.
class PackError : public std::runtime_error {
  public:
    explicit PackError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace picpack
