// What the compiler and the toolkit's <cstring> calls expect of a C and C++ library, for a
// program that has none: the memory and string functions, and the few hooks that C++ objects
// with virtual functions and global destructors refer to.
#include <stddef.h>
#include <stdint.h>

#include "runtime/run_error.h"

extern "C" {

void* memcpy(void* to, const void* from, size_t n) {
    auto* d = static_cast<uint8_t*>(to);
    const auto* s = static_cast<const uint8_t*>(from);
    while (n-- > 0)
        *d++ = *s++;
    return to;
}

void* memmove(void* to, const void* from, size_t n) {
    auto* d = static_cast<uint8_t*>(to);
    const auto* s = static_cast<const uint8_t*>(from);
    if (d <= s)
        return memcpy(to, from, n);
    while (n-- > 0)
        d[n] = s[n];
    return to;
}

void* memset(void* to, int value, size_t n) {
    auto* d = static_cast<uint8_t*>(to);
    while (n-- > 0)
        *d++ = static_cast<uint8_t>(value);
    return to;
}

int memcmp(const void* a, const void* b, size_t n) {
    const auto* x = static_cast<const uint8_t*>(a);
    const auto* y = static_cast<const uint8_t*>(b);
    for (; n > 0; --n, ++x, ++y) {
        if (*x != *y)
            return *x < *y ? -1 : 1;
    }
    return 0;
}

void* memchr(const void* from, int value, size_t n) {
    const auto* s = static_cast<const uint8_t*>(from);
    for (; n > 0; --n, ++s) {
        if (*s == static_cast<uint8_t>(value))
            return const_cast<uint8_t*>(s);
    }
    return nullptr;
}

size_t strlen(const char* s) {
    size_t n = 0;
    while (s[n] != 0)
        ++n;
    return n;
}

// Globals are never destroyed: the program ends through DOS.
void* __dso_handle = nullptr;
int __cxa_atexit(void (*)(void*), void*, void*) {
    return 0;
}

// A pure virtual function called: a fault of the program, reported as the run-time reports
// an abstract method call.
void __cxa_pure_virtual() {
    rt::runError(rt::abstractMethodCall);
}
}

// The toolkit's objects are made and disposed of on the run-time's heap (rt::make,
// rt::dispose); a deleting destructor in a virtual table names operator delete all the same.
void operator delete(void*) noexcept {
    rt::runError(rt::invalidPointerOperation);
}
void operator delete(void*, size_t) noexcept {
    rt::runError(rt::invalidPointerOperation);
}

// 64-bit division, which i386 code leaves to the compiler's library: shift and subtract,
// one quotient bit a step, in the instructions the -m16 code can run.
namespace {

uint64_t divideUnsigned(uint64_t n, uint64_t d, uint64_t* remainder) {
    if (d == 0) {
        // As the CPU's own divide instruction does: the divide error, run-time error 200.
        asm volatile("xorl %%eax, %%eax\n\tdivl %%eax" ::: "eax", "edx");
    }
    uint64_t quotient = 0, rest = 0;
    for (int bit = 63; bit >= 0; --bit) {
        rest = (rest << 1) | ((n >> bit) & 1);
        if (rest >= d) {
            rest -= d;
            quotient |= uint64_t{1} << bit;
        }
    }
    if (remainder != nullptr)
        *remainder = rest;
    return quotient;
}

uint64_t magnitude(int64_t v) {
    return v < 0 ? uint64_t{0} - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
}

}  // namespace

extern "C" {

uint64_t __udivmoddi4(uint64_t n, uint64_t d, uint64_t* remainder) {
    return divideUnsigned(n, d, remainder);
}

uint64_t __udivdi3(uint64_t n, uint64_t d) {
    return divideUnsigned(n, d, nullptr);
}

uint64_t __umoddi3(uint64_t n, uint64_t d) {
    uint64_t rest = 0;
    divideUnsigned(n, d, &rest);
    return rest;
}

// Signed: the quotient truncated toward zero, the remainder with the dividend's sign.
int64_t __divmoddi4(int64_t n, int64_t d, int64_t* remainder) {
    uint64_t rest = 0;
    const uint64_t q = divideUnsigned(magnitude(n), magnitude(d), &rest);
    if (remainder != nullptr)
        *remainder = n < 0 ? -static_cast<int64_t>(rest) : static_cast<int64_t>(rest);
    return (n < 0) != (d < 0) ? -static_cast<int64_t>(q) : static_cast<int64_t>(q);
}

int64_t __divdi3(int64_t n, int64_t d) {
    return __divmoddi4(n, d, nullptr);
}

int64_t __moddi3(int64_t n, int64_t d) {
    int64_t rest = 0;
    __divmoddi4(n, d, &rest);
    return rest;
}
}
