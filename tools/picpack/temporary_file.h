#pragma once
#include <string>

namespace picpack {

// A new file beside `path`, made for its owner alone (mkstemp), that is removed when this ends
// unless it was renamed into place, and also when the process is ended by any signal that can
// be caught (the handlers are ours while the file exists; the signal then ends the process as
// it would have). Only one exists at a time.
class TemporaryFile {
  public:
    // Throws PackError naming `path` when the file cannot be made.
    explicit TemporaryFile(const std::string& path);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int fd() const { return fd_; }
    const std::string& name() const { return name_; }
    // Closes the file and renames it to `path`; gives errno, 0 when it is there.
    int closeAndRename(const std::string& path);

  private:
    std::string name_;
    int fd_ = -1;
    bool renamed_ = false;
};

}  // namespace picpack
