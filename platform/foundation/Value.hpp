#pragma once
// Dynamic values and insertion-ordered dictionaries: what a host passes in as options, styles and
// commands. Both have value semantics: a copy is a separate, mutable copy.
#include <concepts>
#include <cstddef>
#include <initializer_list>
#include <limits>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace ns {

class Value;
using Array = std::vector<Value>;

// String keys in first-insertion order. Setting an existing key replaces its value in place.
class Dict {
  public:
    using Entry = std::pair<std::string, Value>;

    Dict() = default;
    Dict(std::initializer_list<Entry> entries);  // a repeated key: the last value wins, first position kept
    Dict(const Dict& other);
    Dict& operator=(const Dict& other);
    Dict(Dict&& other) noexcept;
    Dict& operator=(Dict&& other) noexcept;
    ~Dict();

    std::size_t size() const;
    bool empty() const;
    std::vector<std::string> keys() const;
    bool contains(std::string_view key) const;

    // The value for the key, or nullptr.
    const Value* find(std::string_view key) const;
    Value* find(std::string_view key);
    // The value for the key, or a null value.
    const Value& get(std::string_view key) const;

    void set(std::string key, Value value);
    bool remove(std::string_view key);  // false when the key was absent
    void clear();
    // Every entry of `other` set in turn: existing keys are overwritten in place, new keys appended.
    void merge(const Dict& other);

    // Typed reads by the number rules of Value; a missing key gives 0 / false / empty.
    int getInt(std::string_view key) const;
    float getFloat(std::string_view key) const;
    double getDouble(std::string_view key) const;
    bool getBool(std::string_view key) const;
    std::string getString(std::string_view key) const;
    Array getArray(std::string_view key) const;  // empty unless the value is an array
    Dict getDict(std::string_view key) const;    // empty unless the value is a dictionary

    // Entries in order (read-only; change values through find/set).
    std::vector<Entry>::const_iterator begin() const;
    std::vector<Entry>::const_iterator end() const;

    bool operator==(const Dict& other) const;  // same keys in the same order with equal values

    // A JSON object in the same key order; fromJSON of anything but an object gives an empty dictionary.
    nlohmann::ordered_json toJSON() const;
    static Dict fromJSON(const nlohmann::ordered_json& json);

  private:
    // Up to this many entries a key is looked for by walking them: most dictionaries are small (an
    // element's attributes, a shape's id lists), and for them that is quicker than hashing and costs no
    // memory.
    static constexpr std::size_t kLinearLimit = 8;
    std::size_t positionOf(std::string_view key) const;  // entries_.size() when absent
    void buildIndex();

    std::vector<Entry> entries_;
    // Key → position in entries_; made once the dictionary grows past kLinearLimit, null until then.
    std::unique_ptr<std::unordered_map<std::string, std::size_t>> index_;
};

class Value {
  public:
    enum class Kind { Null, Bool, Integer, Double, String, Array, Dict };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : data_(b) {}
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>) Value(T n) {
        if constexpr (std::unsigned_integral<T> && sizeof(T) >= sizeof(long long)) {
            if (n > static_cast<T>(std::numeric_limits<long long>::max())) {
                data_ = static_cast<double>(n);
                return;
            }
        }
        data_ = static_cast<long long>(n);
    }
    Value(double d) : data_(d) {}
    Value(float f) : data_(static_cast<double>(f)) {}
    Value(const char* s) : data_(std::string(s ? s : "")) {}
    Value(std::string s) : data_(std::move(s)) {}
    Value(std::string_view s) : data_(std::string(s)) {}
    Value(ns::Array a) : data_(std::move(a)) {}
    Value(ns::Dict d) : data_(std::move(d)) {}

    Kind kind() const { return static_cast<Kind>(data_.index()); }
    bool isNull() const { return kind() == Kind::Null; }
    bool isNumber() const {
        return kind() == Kind::Bool || kind() == Kind::Integer || kind() == Kind::Double;
    }
    bool isString() const { return kind() == Kind::String; }
    bool isArray() const { return kind() == Kind::Array; }
    bool isDict() const { return kind() == Kind::Dict; }

    // Numeric reads across kinds: numbers convert (doubles truncate toward zero and clamp), strings follow
    // the text rules of Number.hpp, anything else gives 0 / false.
    bool boolValue() const;
    int intValue() const;
    long long longLongValue() const;
    float floatValue() const;
    double doubleValue() const;
    // A string as is; a number as the platform prints it (booleans as "1"/"0"); anything else "".
    std::string stringValue() const;

    // Direct access; nullptr for another kind.
    const std::string* asString() const { return std::get_if<std::string>(&data_); }
    const ns::Array* asArray() const { return std::get_if<ns::Array>(&data_); }
    ns::Array* asArray() { return std::get_if<ns::Array>(&data_); }
    const ns::Dict* asDict() const { return std::get_if<ns::Dict>(&data_); }
    ns::Dict* asDict() { return std::get_if<ns::Dict>(&data_); }

    // Numbers compare by value whatever their kind (1 == 1.0 == true); other kinds must match.
    bool operator==(const Value& other) const;

    // JSON null, booleans, numbers, strings, arrays and objects map one to one; non-finite doubles
    // become null. Unsigned integers beyond the long long range become doubles.
    nlohmann::ordered_json toJSON() const;
    static Value fromJSON(const nlohmann::ordered_json& json);

  private:
    std::variant<std::monostate, bool, long long, double, std::string, ns::Array, ns::Dict> data_;
};

inline std::size_t Dict::size() const {
    return entries_.size();
}
inline bool Dict::empty() const {
    return entries_.empty();
}
inline std::vector<Dict::Entry>::const_iterator Dict::begin() const {
    return entries_.begin();
}
inline std::vector<Dict::Entry>::const_iterator Dict::end() const {
    return entries_.end();
}

}  // namespace ns
