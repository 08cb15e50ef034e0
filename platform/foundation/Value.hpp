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
    // Takes the entries over in their order, without copying them; a repeated key is treated as above.
    explicit Dict(std::vector<Entry> entries);
    Dict(const Dict& other);
    Dict(Dict&& other) noexcept = default;
    Dict& operator=(const Dict& other);
    Dict& operator=(Dict&& other) noexcept = default;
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
    void reserve(std::size_t entries);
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
    // fromJSON throws std::invalid_argument for a document nested deeper than ns::kJSONMaxDepth (JSON.hpp);
    // ns::parseJSON refuses such text before it gets here.
    nlohmann::ordered_json toJSON() const;
    static Dict fromJSON(const nlohmann::ordered_json& json);

  private:
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
    };
    using Index = std::unordered_map<std::string, std::size_t, KeyHash, std::equal_to<>>;
    // Small dictionaries are searched in order; from this size on a hash index finds keys. Keeping small
    // ones without an index keeps a Value small (parsed documents hold millions of them).
    static constexpr std::size_t kIndexedFrom = 9;

    void buildIndex();

    std::vector<Entry> entries_;
    std::unique_ptr<Index> index_;  // key → position in entries_, once there are kIndexedFrom entries
};

class Value {
  public:
    enum class Kind { Null, Bool, Integer, Double, String, Array, Dict };

    // GCC 12 reports the moves and assignments of the variant below as "may be used uninitialized" (a known
    // false report about its inactive alternatives, inlined into every caller that builds a Value or moves
    // one into a container). The constructors and assignments are written out here so that the report can
    // be silenced for them alone; it stays on everywhere else.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
    Value() = default;
    Value(const Value&) = default;
    Value& operator=(const Value&) = default;
    Value(Value&& other) noexcept : data_(std::move(other.data_)) {}
    Value& operator=(Value&& other) noexcept {
        data_ = std::move(other.data_);
        return *this;
    }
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
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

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
    // become null. Unsigned integers beyond the long long range become doubles. fromJSON throws
    // std::invalid_argument for a document nested deeper than ns::kJSONMaxDepth, as Dict::fromJSON does.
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
