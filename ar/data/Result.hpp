#pragma once
// The outcome of an operation that either gives a value or fails with an error.
#include <utility>
#include <variant>

namespace wyvo {

template <class T, class E>
class Result {
  public:
    static Result success(T value) { return Result(std::in_place_index<0>, std::move(value)); }
    static Result failure(E error) { return Result(std::in_place_index<1>, std::move(error)); }

    bool isSuccess() const { return data_.index() == 0; }
    explicit operator bool() const { return isSuccess(); }

    // Only on a success.
    const T& value() const& { return std::get<0>(data_); }
    T& value() & { return std::get<0>(data_); }
    T&& value() && { return std::get<0>(std::move(data_)); }
    // Only on a failure.
    const E& error() const { return std::get<1>(data_); }

  private:
    template <std::size_t I, class V>
    Result(std::in_place_index_t<I> index, V&& v) : data_(index, std::forward<V>(v)) {}
    std::variant<T, E> data_;
};

}  // namespace wyvo
