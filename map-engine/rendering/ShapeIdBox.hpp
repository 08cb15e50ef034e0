#pragma once
// A shape's `id`: null for every shape read from a map, so it is held like the boxes of ShapeFieldBox.hpp,
// one pointer while null and the value in its own allocation otherwise. It answers the value's own
// questions (`shape.id.isNull()`, `shape.id.longLongValue()`, ...), reads as a `const ns::Value&`, compares
// and is assigned like one, so code that uses the field keeps its form. Copies copy the value.
#include <memory>
#include <string>
#include <utility>

#include "platform/foundation/Value.hpp"

namespace wyvo {

class ValueIdBox {
  public:
    ValueIdBox() = default;
    ValueIdBox(ns::Value value) { *this = std::move(value); }  // NOLINT: stands for the plain field
    ValueIdBox(const ValueIdBox& other)
        : value_(other.value_ ? std::make_unique<ns::Value>(*other.value_) : nullptr) {}
    ValueIdBox(ValueIdBox&&) noexcept = default;
    ValueIdBox& operator=(const ValueIdBox& other) {
        if (this != &other) *this = other.get();
        return *this;
    }
    ValueIdBox& operator=(ValueIdBox&&) noexcept = default;
    ValueIdBox& operator=(ns::Value value) {
        if (value.isNull())
            value_.reset();
        else if (value_)
            *value_ = std::move(value);
        else
            value_ = std::make_unique<ns::Value>(std::move(value));
        return *this;
    }

    const ns::Value& get() const { return value_ ? *value_ : null(); }
    operator const ns::Value&() const { return get(); }  // NOLINT: reads as the field it stands for

    ns::Value::Kind kind() const { return get().kind(); }
    bool isNull() const { return !value_; }
    bool isNumber() const { return get().isNumber(); }
    bool isString() const { return get().isString(); }
    bool isArray() const { return get().isArray(); }
    bool isDict() const { return get().isDict(); }
    bool boolValue() const { return get().boolValue(); }
    int intValue() const { return get().intValue(); }
    long long longLongValue() const { return get().longLongValue(); }
    float floatValue() const { return get().floatValue(); }
    double doubleValue() const { return get().doubleValue(); }
    std::string stringValue() const { return get().stringValue(); }
    const std::string* asString() const { return get().asString(); }
    const ns::Array* asArray() const { return get().asArray(); }
    const ns::Dict* asDict() const { return get().asDict(); }

    friend bool operator==(const ValueIdBox& a, const ValueIdBox& b) { return a.get() == b.get(); }
    friend bool operator==(const ValueIdBox& a, const ns::Value& b) { return a.get() == b; }

  private:
    static const ns::Value& null() {
        static const ns::Value value;
        return value;
    }
    std::unique_ptr<ns::Value> value_;  // never a null value
};

}  // namespace wyvo
