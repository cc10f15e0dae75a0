#pragma once
#include <cstdint>
#include <string_view>

#include "runtime/short_string.h"

namespace rt {

// A buffered DOS text file. With input/output checking on (the default), an operation that
// fails ends the program with the run-time error report (the DOS error as the error number);
// with it off, the error is kept for ioResult() and further operations do nothing until it
// has been read. An empty name stands for the standard input (reset) or output (rewrite).
class TextFile {
  public:
    TextFile() = default;
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    void assign(const ShortString& name);
    void reset();    // open for reading
    void rewrite();  // create or truncate, open for writing
    void close();

    // No character left, or the next one is a Ctrl+Z.
    bool eof();
    // The characters up to the next carriage return, at most 255 kept (the rest of a longer
    // line read and dropped); then the CR and one LF right after it are skipped.
    void readLn(ShortString& line);

    void write(std::string_view text);
    void writeLn(std::string_view text = {});
    // Sends what write has buffered to DOS. Output to a device (the printer, the console) is
    // flushed after every write by itself.
    void flush();

    // DOS handle while open, else 0.
    uint16_t handle() const { return mode_ == Mode::Closed ? 0 : handle_; }

  private:
    // The whole state lives here, no heap, so a text file can be a plain member or global.
    enum class Mode : uint8_t { Closed, Input, Output };
    void open(Mode mode);
    void closeHandle();
    bool usable(Mode wanted);
    bool fill();
    void put(std::string_view text);
    void flushBuffer();
    void check(uint16_t error);

    char name_[ShortString::maxLength + 1] = {};
    Mode mode_ = Mode::Closed;
    bool device_ = false;
    uint16_t handle_ = 0;
    // The return address of the operation in progress: where the error report says it failed.
    const void* caller_ = nullptr;
    static constexpr uint16_t bufferSize = 32768;
    uint16_t pos_ = 0, end_ = 0;  // reading: next and end; writing: end_ counts buffered bytes
    char buffer_[bufferSize];
};

// Input/output checking: on by default.
void setIoChecks(bool on);
// The error of the last checked-off operation, cleared by reading it.
uint16_t ioResult();

}  // namespace rt
