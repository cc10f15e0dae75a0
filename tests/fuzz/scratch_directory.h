#pragma once
#include <filesystem>
#include <system_error>

#include "tests/support/temp_directory.h"

namespace fuzz {

// A host folder for the files a fuzz target writes on every run, in memory (/dev/shm) where
// the host has it: a disk's file system makes rewriting a file cost more than the run itself.
// Removed with what is in it when the target ends.
class ScratchDirectory : public testing_support::TempDirectory {
  public:
    ScratchDirectory() : TempDirectory(base(), "crew-fuzz") {}

  private:
    static std::filesystem::path base() {
        std::error_code error;
        return std::filesystem::is_directory("/dev/shm", error)
                   ? std::filesystem::path("/dev/shm")
                   : std::filesystem::temp_directory_path();
    }
};

}  // namespace fuzz
