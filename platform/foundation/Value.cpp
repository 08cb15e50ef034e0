/*
 * Implements Dict and Value. Dict is an insertion-ordered vector of entries that gains a hash
 * index of key positions once it reaches kIndexedFrom entries. Value is a variant whose numeric
 * readers convert between kinds. Every Dict mutation keeps index_ and entries_ in step: set
 * appends and indexes, remove erases and shifts later positions down, and clear drops both. JSON
 * conversion goes through nlohmann's ordered_json in both directions, and parsing carries a depth
 * count that throws at kJSONMaxDepth.
 */
#include "platform/foundation/Value.hpp"

#include <climits>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/foundation/JSON.hpp"
#include "platform/foundation/Number.hpp"

namespace ns {

// ---------------------------------------------------------------------------------------------------------
// Dict

Dict::Dict(std::initializer_list<Entry> entries) {
    // Going through set means a repeated key overwrites the earlier value but keeps the earlier
    // position.
    for (const auto& [key, value] : entries) set(key, value);
}

Dict::Dict(std::vector<Entry> entries) : entries_(std::move(entries)) {
    bool repeated = false;
    // The index's emplace ignores a key it already holds, so an index smaller than the entry count
    // reveals a repeat.
    if (entries_.size() >= kIndexedFrom) {
        buildIndex();
        repeated = index_->size() != entries_.size();
    } else {
        // Below kIndexedFrom entries, a pairwise comparison finds repeats without building an
        // index.
        for (std::size_t i = 1; i < entries_.size() && !repeated; ++i) {
            for (std::size_t j = 0; j < i && !repeated; ++j)
                repeated = entries_[i].first == entries_[j].first;
        }
    }
    if (!repeated) return;
    // Rebuilding through set gives the documented result: {a:1, b:2, a:3} becomes {a:3, b:2}.
    std::vector<Entry> all = std::move(entries_);
    clear();
    for (auto& [key, value] : all) set(std::move(key), std::move(value));
}

Dict::Dict(const Dict& other)
    : entries_(other.entries_), index_(other.index_ ? std::make_unique<Index>(*other.index_) : nullptr) {}

Dict& Dict::operator=(const Dict& other) {
    if (this != &other) {
        // The copy is made before *this changes, so if copying throws, this dictionary is left as
        // it was.
        Dict copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Dict::~Dict() = default;

void Dict::buildIndex() {
    index_ = std::make_unique<Index>();
    index_->reserve(entries_.size());
    // A repeated key keeps its first position, because emplace does not overwrite.
    for (std::size_t i = 0; i < entries_.size(); ++i) index_->emplace(entries_[i].first, i);
}

void Dict::reserve(std::size_t entries) {
    entries_.reserve(entries);
}

std::vector<std::string> Dict::keys() const {
    std::vector<std::string> keys;
    keys.reserve(entries_.size());
    for (const auto& entry : entries_) keys.push_back(entry.first);
    return keys;
}

bool Dict::contains(std::string_view key) const {
    return find(key) != nullptr;
}

const Value* Dict::find(std::string_view key) const {
    if (index_) {
        const auto it = index_->find(key);
        // The pointer points into entries_, so a later append or removal can invalidate it.
        return it == index_->end() ? nullptr : &entries_[it->second].second;
    }
    for (const auto& entry : entries_) {
        if (entry.first == key) return &entry.second;
    }
    return nullptr;
}

Value* Dict::find(std::string_view key) {
    // This shares the const lookup; the object here is non-const, so the pointer it returns may be
    // written through.
    return const_cast<Value*>(static_cast<const Dict*>(this)->find(key));
}

const Value& Dict::get(std::string_view key) const {
    // A function-local static gives missing keys a reference that outlives the call; all lookups
    // share it.
    static const Value null;
    const Value* value = find(key);
    return value ? *value : null;
}

void Dict::set(std::string key, Value value) {
    if (Value* existing = find(key)) {
        *existing = std::move(value);
        return;
    }
    entries_.emplace_back(std::move(key), std::move(value));
    if (index_) {
        // The new entry's position is size() - 1.
        index_->emplace(entries_.back().first, entries_.size() - 1);
    } else if (entries_.size() >= kIndexedFrom) {
        // Reaching the threshold indexes every entry at once: adding the ninth entry builds an
        // index of nine keys.
        buildIndex();
    }
}

bool Dict::remove(std::string_view key) {
    std::size_t position = entries_.size();
    if (index_) {
        const auto it = index_->find(key);
        if (it == index_->end()) return false;
        position = it->second;
        index_->erase(it);
        for (auto& [k, i] : *index_) {
            // Every entry after the erased one moves down by one, so removing position 2 of 10
            // turns the indexed positions 3..9 into 2..8.
            if (i > position) --i;
        }
    } else {
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            // Keys are unique, so at most one entry matches; `position` stays at size() when none
            // does.
            if (entries_[i].first == key) position = i;
        }
        if (position == entries_.size()) return false;
    }
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(position));
    return true;
}

void Dict::clear() {
    entries_.clear();
    index_.reset();
}

void Dict::merge(const Dict& other) {
    // Merging a dictionary into itself would change nothing, so it returns early.
    if (&other == this) return;
    for (const auto& [key, value] : other.entries_) set(key, value);
}

int Dict::getInt(std::string_view key) const {
    // A missing key reads the shared null Value, which the Value readers turn into 0, false or "".
    return get(key).intValue();
}
float Dict::getFloat(std::string_view key) const {
    return get(key).floatValue();
}
double Dict::getDouble(std::string_view key) const {
    return get(key).doubleValue();
}
bool Dict::getBool(std::string_view key) const {
    return get(key).boolValue();
}
std::string Dict::getString(std::string_view key) const {
    return get(key).stringValue();
}

Array Dict::getArray(std::string_view key) const {
    const Array* array = get(key).asArray();
    // This returns a copy; reading a missing key or another kind gives an empty array.
    return array ? *array : Array{};
}

Dict Dict::getDict(std::string_view key) const {
    const Dict* dict = get(key).asDict();
    return dict ? *dict : Dict{};
}

bool Dict::operator==(const Dict& other) const {
    // Entries compare in order, so the same pairs in another order are unequal; values use Value's
    // number-aware ==.
    return entries_ == other.entries_;
}

nlohmann::ordered_json Dict::toJSON() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    // ordered_json keeps insertion order, so the JSON object lists keys as the dictionary holds
    // them.
    for (const auto& [key, value] : entries_) json[key] = value.toJSON();
    return json;
}

namespace {

Value valueFromJSON(const nlohmann::ordered_json& json, std::size_t depth);

// `depth`: how many containers enclose this one.
Dict dictFromJSON(const nlohmann::ordered_json& json, std::size_t depth) {
    // A top-level object is at depth 0 and its members at 1, so a container with kJSONMaxDepth
    // enclosing containers is refused.
    if (depth >= kJSONMaxDepth) {
        throw std::invalid_argument("JSON nested deeper than " + std::to_string(kJSONMaxDepth) + " levels");
    }
    Dict dict;
    for (const auto& [key, value] : json.items()) dict.set(key, valueFromJSON(value, depth + 1));
    return dict;
}

Value valueFromJSON(const nlohmann::ordered_json& json, std::size_t depth) {
    using Type = nlohmann::ordered_json::value_t;
    switch (json.type()) {
        case Type::boolean:
            return json.get<bool>();
        case Type::number_integer:
            return json.get<long long>();
        case Type::number_unsigned:
            // Unsigned JSON numbers pass through Value's integral constructor, which stores values
            // above LLONG_MAX as doubles.
            return json.get<unsigned long long>();
        case Type::number_float:
            return json.get<double>();
        case Type::string:
            return json.get<std::string>();
        case Type::array: {
            // Arrays make their own depth check, since they do not pass through dictFromJSON.
            if (depth >= kJSONMaxDepth) {
                throw std::invalid_argument("JSON nested deeper than " + std::to_string(kJSONMaxDepth) +
                                            " levels");
            }
            Array array;
            array.reserve(json.size());
            for (const auto& item : json) array.push_back(valueFromJSON(item, depth + 1));
            return array;
        }
        case Type::object:
            // Depth is passed on unchanged because dictFromJSON makes the check and the increment
            // for its members.
            return dictFromJSON(json, depth);
        default:
            // JSON null and the remaining ordered_json kinds become a null Value.
            return nullptr;
    }
}

}  // namespace

Dict Dict::fromJSON(const nlohmann::ordered_json& json) {
    // A non-object input gives an empty dictionary without walking the document.
    if (!json.is_object()) return Dict();
    return dictFromJSON(json, 0);
}

// ---------------------------------------------------------------------------------------------------------
// Value

namespace {

template <typename Int>
Int clampedTruncation(double d) {
    // NaN has no integer value and becomes 0.
    if (std::isnan(d)) return 0;
    constexpr double low = static_cast<double>(std::numeric_limits<Int>::min());
    constexpr double high = static_cast<double>(std::numeric_limits<Int>::max());
    if (d <= low) return std::numeric_limits<Int>::min();
    // For long long, `high` rounds up to 2^63, which is itself out of range; the >= test catches
    // that value before the cast. Values in range truncate toward zero (-3.7 → -3); 1e20 gives the
    // maximum.
    if (d >= high) return std::numeric_limits<Int>::max();
    return static_cast<Int>(d);
}

}  // namespace

bool Value::boolValue() const {
    switch (kind()) {
        case Kind::Bool:
            return std::get<bool>(data_);
        case Kind::Integer:
            return std::get<long long>(data_) != 0;
        case Kind::Double:
            return std::get<double>(data_) != 0;
        case Kind::String:
            // Strings follow Number.hpp's boolValue rule.
            return ns::boolValue(std::get<std::string>(data_));
        default:
            return false;
    }
}

long long Value::longLongValue() const {
    switch (kind()) {
        case Kind::Bool:
            return std::get<bool>(data_) ? 1 : 0;
        case Kind::Integer:
            return std::get<long long>(data_);
        case Kind::Double:
            return clampedTruncation<long long>(std::get<double>(data_));
        case Kind::String:
            return ns::longLongValue(std::get<std::string>(data_));
        default:
            return 0;
    }
}

int Value::intValue() const {
    // Doubles clamp straight to the int range; other kinds clamp their long long, so 5e9 gives
    // INT_MAX.
    if (kind() == Kind::Double) return clampedTruncation<int>(std::get<double>(data_));
    const long long n = longLongValue();
    return n > INT_MAX ? INT_MAX : n < INT_MIN ? INT_MIN : static_cast<int>(n);
}

double Value::doubleValue() const {
    switch (kind()) {
        case Kind::Bool:
            return std::get<bool>(data_) ? 1 : 0;
        case Kind::Integer:
            return static_cast<double>(std::get<long long>(data_));
        case Kind::Double:
            return std::get<double>(data_);
        case Kind::String:
            return ns::doubleValue(std::get<std::string>(data_));
        default:
            return 0;
    }
}

float Value::floatValue() const {
    // Strings are parsed with Number.hpp's float rule rather than through double.
    if (kind() == Kind::String) return ns::floatValue(std::get<std::string>(data_));
    const double d = doubleValue();
    // Out-of-range conversions are undefined in C++: give the infinities the platform gives.
    if (d > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
    if (d < std::numeric_limits<float>::lowest()) return -std::numeric_limits<float>::infinity();
    // NaN fails both comparisons above and converts to NaN; 1e39 gives +infinity.
    return static_cast<float>(d);
}

std::string Value::stringValue() const {
    switch (kind()) {
        case Kind::Bool:
            return std::get<bool>(data_) ? "1" : "0";
        case Kind::Integer:
            return std::to_string(std::get<long long>(data_));
        case Kind::Double:
            // Doubles are formatted by numberDescription from Number.hpp.
            return numberDescription(std::get<double>(data_));
        case Kind::String:
            return std::get<std::string>(data_);
        default:
            return "";
    }
}

bool Value::operator==(const Value& other) const {
    if (isNumber() && other.isNumber()) {
        // Compared as long long, integers above 2^53 stay exact: 2^53 + 1 and 2^53 differ here but
        // would be equal as doubles.
        if (kind() != Kind::Double && other.kind() != Kind::Double)
            return longLongValue() == other.longLongValue();
        // If either side is a double, both compare as doubles, so true == 1.0 and 1 == 1.0.
        return doubleValue() == other.doubleValue();
    }
    // The variant comparison needs the same alternative; arrays and dictionaries then compare
    // element by element through these operators.
    return data_ == other.data_;
}

nlohmann::ordered_json Value::toJSON() const {
    switch (kind()) {
        case Kind::Null:
            return nullptr;
        case Kind::Bool:
            return std::get<bool>(data_);
        case Kind::Integer:
            return std::get<long long>(data_);
        case Kind::Double: {
            const double d = std::get<double>(data_);
            // JSON has no NaN or infinity, so those become null and read back as a null Value.
            return std::isfinite(d) ? nlohmann::ordered_json(d) : nlohmann::ordered_json(nullptr);
        }
        case Kind::String:
            return std::get<std::string>(data_);
        case Kind::Array: {
            nlohmann::ordered_json json = nlohmann::ordered_json::array();
            for (const Value& v : std::get<Array>(data_)) json.push_back(v.toJSON());
            return json;
        }
        case Kind::Dict:
            return std::get<Dict>(data_).toJSON();
    }
    // This is reached only if kind() falls outside the enumerators.
    return nullptr;
}

Value Value::fromJSON(const nlohmann::ordered_json& json) {
    // The root is at depth 0, so a top-level scalar never throws.
    return valueFromJSON(json, 0);
}

}  // namespace ns
