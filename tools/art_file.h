#pragma once
#include <stdexcept>
#include <string>
#include <string_view>

#include "tools/picture.h"

namespace art {

// A fault in an art file, with the line it is on.
class ArtError : public std::runtime_error {
  public:
    ArtError(int line, const std::string& message)
        : std::runtime_error("line " + std::to_string(line) + ": " + message), line_(line) {}
    int line() const { return line_; }

  private:
    int line_;
};

// Reads an art file: a picture drawn in UTF-8 characters and a colour map of the same shape
// whose letters are keys of a legend. The format is described at the top of
// viewer/closing_screen.art. Throws ArtError.
Picture parseArt(std::string_view text);

}  // namespace art
