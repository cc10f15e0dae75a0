#pragma once
#include <optional>
#include <string>
#include <utility>
#include <variant>

// The one way the hosts' and the machine's boundaries refuse: a command line, a file the user
// names, a program DOS is asked to load. An operation gives an Expected, its value or why it
// was refused, in place of an empty string for success, a string or variant for failure or a
// flag with an out-parameter. The names are the standard library's (expected, unexpected,
// has_value, value, error), whose std::expected the compiler does not offer yet.
// Exceptions stay for ending a program and for input that has ended.
namespace outcome {

// Why something was refused, in words for the user.
struct Refusal {
    std::string reason;
};

// An error on its way into an Expected.
template <class E>
struct Unexpected {
    E error;
};

inline Unexpected<Refusal> refuse(std::string reason) {
    return {Refusal{std::move(reason)}};
}

template <class T, class E = Refusal>
class [[nodiscard]] Expected {
  public:
    Expected(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Expected(Unexpected<E> refused) : state_(std::in_place_index<1>, std::move(refused.error)) {}

    bool has_value() const { return state_.index() == 0; }
    explicit operator bool() const { return has_value(); }

    // Asking for the value of a refusal is a fault of the caller: std::bad_variant_access.
    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    // Only for a refusal, as value() only for a value.
    const E& error() const { return std::get<1>(state_); }

  private:
    std::variant<T, E> state_;
};

// An operation that gives nothing when it succeeds.
template <class E>
class [[nodiscard]] Expected<void, E> {
  public:
    Expected() = default;
    Expected(Unexpected<E> refused) : error_(std::move(refused.error)) {}

    bool has_value() const { return !error_.has_value(); }
    explicit operator bool() const { return has_value(); }

    const E& error() const { return error_.value(); }

  private:
    std::optional<E> error_;
};

// The refusal of one operation handed on as another's.
template <class T, class E>
Unexpected<E> refusalOf(const Expected<T, E>& refused) {
    return {refused.error()};
}

}  // namespace outcome
