#pragma once
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace rt {

// A text of at most 255 characters with its length in a byte in front, held by value.
// Operations that would pass 255 characters keep the first 255.
class ShortString {
  public:
    static constexpr uint8_t maxLength = 255;

    ShortString() = default;
    ShortString(const char* text) : ShortString(std::string_view(text)) {}  // NOLINT: implicit
    ShortString(std::string_view text) { assign(text); }                    // NOLINT: implicit
    ShortString(const char* text, size_t count) { assign(std::string_view(text, count)); }
    // count copies of one character
    ShortString(uint8_t count, char ch) {
        length_ = count;
        std::memset(chars_, ch, count);
    }

    uint8_t length() const { return length_; }
    bool empty() const { return length_ == 0; }
    const char* data() const { return chars_; }
    char* data() { return chars_; }
    std::string_view view() const { return {chars_, length_}; }
    operator std::string_view() const { return view(); }  // NOLINT: implicit by design

    // 0-based; the caller keeps the index below length().
    char operator[](size_t i) const { return chars_[i]; }
    char& operator[](size_t i) { return chars_[i]; }
    uint8_t byteAt(size_t i) const { return static_cast<uint8_t>(chars_[i]); }

    // Changes the length; characters beyond the old length are left undefined.
    void setLength(uint8_t n) { length_ = n; }

    ShortString& operator+=(std::string_view text) {
        const size_t room = maxLength - length_;
        const size_t n = text.size() < room ? text.size() : room;
        std::memcpy(chars_ + length_, text.data(), n);
        length_ = static_cast<uint8_t>(length_ + n);
        return *this;
    }
    ShortString& operator+=(char ch) {
        if (length_ < maxLength)
            chars_[length_++] = ch;
        return *this;
    }
    friend ShortString operator+(ShortString a, std::string_view b) { return a += b; }
    friend ShortString operator+(ShortString a, const ShortString& b) { return a += b.view(); }
    friend ShortString operator+(ShortString a, const char* b) { return a += std::string_view(b); }
    friend ShortString operator+(ShortString a, char b) { return a += b; }

    // Up to count characters from 0-based position pos.
    ShortString substr(size_t pos, size_t count = maxLength) const {
        if (pos >= length_)
            return {};
        const size_t n = count < length_ - pos ? count : length_ - pos;
        return ShortString(chars_ + pos, n);
    }

    friend bool operator==(const ShortString& a, const ShortString& b) {
        return a.view() == b.view();
    }
    friend bool operator==(const ShortString& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const ShortString& a, const char* b) {
        return a.view() == std::string_view(b);
    }
    // Through compare(): not every standard library has string_view's own <=> yet.
    friend std::strong_ordering operator<=>(const ShortString& a, const ShortString& b) {
        return a.view().compare(b.view()) <=> 0;
    }

  private:
    void assign(std::string_view text) {
        length_ = static_cast<uint8_t>(text.size() < maxLength ? text.size() : maxLength);
        std::memcpy(chars_, text.data(), length_);
    }

    uint8_t length_ = 0;
    char chars_[maxLength];
};

}  // namespace rt
