#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

// What the fuzz targets share: a reader of the fuzzer's bytes, and the check that ends the run
// when an oracle disagrees with the code (libFuzzer then keeps the input as a crash; the
// replay driver reports the file it ran).
namespace fuzz {

[[noreturn]] [[gnu::format(printf, 1, 2)]] inline void fail(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::fputs("fuzz oracle: ", stderr);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
    va_end(args);
    std::abort();
}

// Takes values off the front of the fuzzer's bytes; past their end every value is 0.
class Bytes {
  public:
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    size_t left() const { return size_; }
    bool empty() const { return size_ == 0; }

    uint8_t byte() {
        if (size_ == 0)
            return 0;
        --size_;
        return *data_++;
    }
    uint16_t word() {
        const uint8_t low = byte();
        return static_cast<uint16_t>(low | byte() << 8);
    }
    // Up to `count` bytes, fewer when the input ends first.
    std::string_view take(size_t count) {
        const size_t n = count < size_ ? count : size_;
        const std::string_view taken(reinterpret_cast<const char*>(data_), n);
        data_ += n;
        size_ -= n;
        return taken;
    }
    std::string_view rest() { return take(size_); }

  private:
    const uint8_t* data_;
    size_t size_;
};

}  // namespace fuzz
