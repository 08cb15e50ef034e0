#pragma once
// Fields that most shapes leave unset, each held in a box of its own: one pointer while unset, the value
// in its own allocation once set. A box reads, compares and is assigned like the field it stands for, so
// code that uses the field keeps its form (`shape.fill = colour`, `if (shape.strokeWidth)`,
// `*shape.strokeWidth`, `shape.transformationMatrix == m`). Copies copy the value.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace wyvo {

// Stands for a std::optional<T> field.
template <class T>
class OptionalBox {
  public:
    OptionalBox() = default;
    OptionalBox(const OptionalBox& other)
        : value_(other.value_ ? std::make_unique<T>(*other.value_) : nullptr) {}
    OptionalBox(OptionalBox&&) noexcept = default;
    OptionalBox& operator=(const OptionalBox& other) {
        if (this != &other) *this = other.get();
        return *this;
    }
    OptionalBox& operator=(OptionalBox&&) noexcept = default;
    OptionalBox& operator=(std::nullopt_t) {
        value_.reset();
        return *this;
    }
    OptionalBox& operator=(const std::optional<T>& value) {
        if (!value)
            value_.reset();
        else
            *this = *value;
        return *this;
    }
    template <class U = T>
        requires std::is_constructible_v<T, U&&> && (!std::is_same_v<std::decay_t<U>, OptionalBox>) &&
                 (!std::is_same_v<std::decay_t<U>, std::optional<T>>) &&
                 (!std::is_same_v<std::decay_t<U>, std::nullopt_t>)
    OptionalBox& operator=(U&& value) {
        if (value_)
            *value_ = T(std::forward<U>(value));
        else
            value_ = std::make_unique<T>(std::forward<U>(value));
        return *this;
    }

    bool has_value() const { return value_ != nullptr; }
    explicit operator bool() const { return has_value(); }
    const T& operator*() const { return *value_; }
    T& operator*() { return *value_; }
    const T* operator->() const { return value_.get(); }
    T* operator->() { return value_.get(); }
    template <class U>
    T value_or(U&& fallback) const {
        return value_ ? *value_ : static_cast<T>(std::forward<U>(fallback));
    }
    void reset() { value_.reset(); }
    std::optional<T> get() const { return value_ ? std::optional<T>(*value_) : std::nullopt; }
    operator std::optional<T>() const { return get(); }  // NOLINT: reads as the field it stands for

    friend bool operator==(const OptionalBox& a, const OptionalBox& b) { return a.get() == b.get(); }
    friend bool operator==(const OptionalBox& a, std::nullopt_t) { return !a.has_value(); }
    friend bool operator==(const OptionalBox& a, const std::optional<T>& b) { return a.get() == b; }
    template <class U>
        requires(!std::is_same_v<U, OptionalBox>) && (!std::is_same_v<U, std::optional<T>>) &&
                (!std::is_same_v<U, std::nullopt_t>)
    friend bool operator==(const OptionalBox& a, const U& b) {
        return a.has_value() && *a == b;
    }

  private:
    std::unique_ptr<T> value_;
};

// Stands for a plain field of type T whose unset value is T{}.
template <class T>
class ValueBox {
  public:
    ValueBox() = default;
    ValueBox(const ValueBox& other) : value_(other.value_ ? std::make_unique<T>(*other.value_) : nullptr) {}
    ValueBox(ValueBox&&) noexcept = default;
    ValueBox& operator=(const ValueBox& other) {
        if (this != &other) *this = other.get();
        return *this;
    }
    ValueBox& operator=(ValueBox&&) noexcept = default;
    ValueBox& operator=(T value) {
        if (value_)
            *value_ = std::move(value);
        else
            value_ = std::make_unique<T>(std::move(value));
        return *this;
    }

    const T& get() const { return value_ ? *value_ : unset(); }
    operator const T&() const { return get(); }  // NOLINT: reads as the field it stands for

    friend bool operator==(const ValueBox& a, const ValueBox& b) { return a.get() == b.get(); }
    friend bool operator==(const ValueBox& a, const T& b) { return a.get() == b; }

  private:
    static const T& unset() {
        static const T value{};
        return value;
    }
    std::unique_ptr<T> value_;
};

// Stands for a std::string field: the text's own questions are answered too.
class TextBox : public ValueBox<std::string> {
  public:
    using ValueBox<std::string>::operator=;
    bool empty() const { return get().empty(); }
    std::size_t size() const { return get().size(); }
    std::size_t find(std::string_view what, std::size_t from = 0) const { return get().find(what, from); }
    operator std::string_view() const { return get(); }  // NOLINT: reads as the field it stands for
    friend bool operator==(const TextBox& a, std::string_view b) { return a.get() == b; }
    friend bool operator==(const TextBox& a, const char* b) { return a.get() == b; }
};

}  // namespace wyvo
