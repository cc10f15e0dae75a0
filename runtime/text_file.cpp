#include "runtime/text_file.h"

#include <cstring>

#include "runtime/dos.h"
#include "runtime/run_error.h"
#include "runtime/runtime_handlers.h"
#include "runtime/system.h"

namespace rt {

namespace {

constexpr char carriageReturn = 13;
constexpr char lineFeed = 10;
constexpr char ctrlZ = 26;
constexpr uint16_t standardInput = 0, standardOutput = 1;
constexpr uint16_t lastStandardHandle = 4;

bool ioChecks = true;
uint16_t pendingError = 0;  // kept while checks are off, until ioResult() reads it

// One DOS call on a handle with the transfer buffer as DS:DX. Gives the DOS error, 0 if none.
uint16_t dosCall(uint16_t ax, uint16_t bx, uint16_t cx, Registers& r) {
    r = Registers{};
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.ds = transferSegment();
    r.dx = 0;
    intr(0x21, r);
    return r.carry() ? r.ax : 0;
}

bool isDevice(uint16_t handle) {
    uint16_t info = 0;
    return getDeviceInfo(handle, info) == 0 && (info & deviceInfoIsDevice) != 0;
}

}  // namespace

void setIoChecks(bool on) {
    ioChecks = on;
}

uint16_t ioResult() {
    const uint16_t error = pendingError;
    pendingError = 0;
    return error;
}

// A text file left open is not closed here: globals end after the machine they ran on, and
// a file that was not closed keeps its unwritten output, as with DOS run-times.
TextFile::~TextFile() = default;

void TextFile::check(uint16_t error) {
    if (error == 0)
        return;
    // The run-time's critical-error handler failed the call; the report names the fault.
    if (error == failedOnCriticalError)
        error = static_cast<uint16_t>(criticalErrorBase + takeCriticalError());
    if (ioChecks)
        runErrorAt(static_cast<uint8_t>(error), caller_);
    pendingError = error;
}

// An operation goes ahead when no error waits to be read and the file is open the right way.
bool TextFile::usable(Mode wanted) {
    if (pendingError != 0)
        return false;
    if (mode_ == wanted)
        return true;
    if (mode_ == Mode::Closed) {
        check(fileNotOpen);
    } else {
        check(wanted == Mode::Input ? fileNotOpenForInput : fileNotOpenForOutput);
    }
    return false;
}

void TextFile::assign(const ShortString& name) {
    std::memcpy(name_, name.data(), name.length());
    name_[name.length()] = 0;
}

void TextFile::open(Mode mode) {
    if (pendingError != 0)
        return;
    if (mode_ != Mode::Closed)
        closeHandle();
    if (pendingError != 0)
        return;
    Registers r;
    if (name_[0] == 0) {
        handle_ = mode == Mode::Input ? standardInput : standardOutput;
    } else {
        std::memcpy(transferBuffer(), name_, std::strlen(name_) + 1);
        const uint16_t error =
            mode == Mode::Input ? dosCall(0x3D00, 0, 0, r) : dosCall(0x3C00, 0, 0, r);
        if (error != 0)
            return check(error);
        handle_ = r.ax;
    }
    mode_ = mode;
    device_ = isDevice(handle_);
    pos_ = end_ = 0;
}

void TextFile::reset() {
    caller_ = __builtin_return_address(0);
    open(Mode::Input);
}

void TextFile::rewrite() {
    caller_ = __builtin_return_address(0);
    open(Mode::Output);
}

void TextFile::close() {
    caller_ = __builtin_return_address(0);
    if (pendingError != 0)
        return;
    if (mode_ == Mode::Closed)
        return check(fileNotOpen);
    closeHandle();
}

void TextFile::closeHandle() {
    if (mode_ == Mode::Output)
        flushBuffer();
    const uint16_t handle = handle_;
    mode_ = Mode::Closed;
    pos_ = end_ = 0;
    Registers r;
    // The standard handles stay open for whoever uses them next.
    if (handle > lastStandardHandle)
        check(dosCall(0x3E00, handle, 0, r));
}

bool TextFile::fill() {
    Registers r;
    pos_ = end_ = 0;
    const uint16_t error = dosCall(0x3F00, handle_, bufferSize, r);
    if (error != 0) {
        check(error);
        return false;
    }
    end_ = r.ax < bufferSize ? r.ax : bufferSize;
    std::memcpy(buffer_, transferBuffer(), end_);
    return end_ != 0;
}

bool TextFile::eof() {
    caller_ = __builtin_return_address(0);
    if (!usable(Mode::Input))
        return true;
    if (pos_ == end_ && !fill())
        return true;
    return buffer_[pos_] == ctrlZ;
}

void TextFile::readLn(ShortString& line) {
    caller_ = __builtin_return_address(0);
    line.setLength(0);
    if (!usable(Mode::Input))
        return;
    size_t length = 0;
    for (;;) {
        if (pos_ == end_ && !fill())
            break;
        const char* from = buffer_ + pos_;
        const size_t available = end_ - pos_;
        const auto* cr = static_cast<const char*>(std::memchr(from, carriageReturn, available));
        size_t span = cr != nullptr ? static_cast<size_t>(cr - from) : available;
        const auto* z = static_cast<const char*>(std::memchr(from, ctrlZ, span));
        if (z != nullptr)
            span = static_cast<size_t>(z - from);
        // Characters past the 255th are read and dropped.
        const size_t kept =
            span < ShortString::maxLength - length ? span : ShortString::maxLength - length;
        std::memcpy(line.data() + length, from, kept);
        length += kept;
        pos_ = static_cast<uint16_t>(pos_ + span);
        if (z != nullptr)
            break;  // the end of the text stays ahead, so eof() holds from now on
        if (cr != nullptr) {
            ++pos_;
            if (pos_ == end_)
                fill();
            if (pos_ < end_ && buffer_[pos_] == lineFeed)
                ++pos_;
            break;
        }
    }
    line.setLength(static_cast<uint8_t>(length));
}

void TextFile::flush() {
    caller_ = __builtin_return_address(0);
    if (usable(Mode::Output))
        flushBuffer();
}

void TextFile::flushBuffer() {
    if (pendingError != 0 || end_ == 0)
        return;
    std::memcpy(transferBuffer(), buffer_, end_);
    const uint16_t count = end_;
    end_ = 0;
    Registers r;
    const uint16_t error = dosCall(0x4000, handle_, count, r);
    if (error != 0)
        return check(error);
    if (r.ax < count)
        check(diskWriteError);  // the disk (or the paper) took less than all
}

void TextFile::put(std::string_view text) {
    while (!text.empty() && pendingError == 0) {
        const size_t room = bufferSize - end_;
        const size_t n = text.size() < room ? text.size() : room;
        std::memcpy(buffer_ + end_, text.data(), n);
        end_ = static_cast<uint16_t>(end_ + n);
        text.remove_prefix(n);
        if (end_ == bufferSize)
            flushBuffer();
    }
}

void TextFile::write(std::string_view text) {
    caller_ = __builtin_return_address(0);
    if (!usable(Mode::Output))
        return;
    put(text);
    if (device_)
        flushBuffer();
}

void TextFile::writeLn(std::string_view text) {
    caller_ = __builtin_return_address(0);
    if (!usable(Mode::Output))
        return;
    put(text);
    put(std::string_view("\r\n", 2));
    // A line goes to a device in one piece, with its end.
    if (device_)
        flushBuffer();
}

}  // namespace rt
