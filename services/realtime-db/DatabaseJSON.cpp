#include "services/realtime-db/DatabaseJSON.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

namespace wyvo {

namespace {

using Entries = std::vector<ns::Dict::Entry>;

// What the heap takes beyond the bytes asked for, per block (its header and rounding), about.
constexpr std::size_t kBlockOverhead = 16;
// Texts up to this length live inside the string itself.
constexpr std::size_t kInlineText = 15;
// ns::Dict finds keys through a hash index from this many entries on; an entry of it costs about this much
// (the node with its key and cached hash, and a bucket), besides a copy of a long key.
constexpr std::size_t kIndexedFrom = 9;
constexpr std::size_t kIndexEntryBytes = 72;

std::size_t textBytes(std::size_t length) {
    return length > kInlineText ? length + 1 + kBlockOverhead : 0;
}

std::string depthError() {
    return "JSON nested deeper than " + std::to_string(DatabaseJSON::kMaxDepth) + " levels";
}

// The first reading: how many members every container will hold (in the order the containers open) and
// how much memory the data will take, built as the second reading builds it. It stops as soon as the
// memory passes the budget.
class Measure final : public nlohmann::json_sax<nlohmann::json> {
  public:
    explicit Measure(std::size_t budget) : budget_(budget) {}

    std::vector<std::uint32_t> counts;      // members that are not null, per container
    std::size_t bytes = sizeof(ns::Value);  // the root value
    std::optional<std::string> error;
    bool overBudget = false;

    bool null() override {
        if (!stack_.empty()) stack_.back().pendingKeyBytes = 0;  // a null member is dropped with its key
        return true;
    }
    bool boolean(bool) override { return add(0); }
    bool number_integer(number_integer_t) override { return add(0); }
    bool number_unsigned(number_unsigned_t) override { return add(0); }
    bool number_float(number_float_t, const string_t&) override { return add(0); }
    bool string(string_t& v) override { return add(textBytes(v.size())); }
    bool binary(binary_t&) override { return null(); }

    bool start_object(std::size_t) override { return open(true); }
    bool key(string_t& k) override {
        stack_.back().pendingKeyBytes = textBytes(k.size());
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(false); }
    bool end_array() override { return close(); }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override {
        if (!error) error = "malformed JSON at byte " + std::to_string(position);
        return false;
    }

  private:
    struct Frame {
        std::size_t container;  // its place in `counts`
        bool isObject;
        std::size_t pendingKeyBytes = 0;  // of the key whose value comes next
        std::size_t keyBytes = 0;         // of all its kept keys
    };

    bool refuse() {
        overBudget = true;
        return false;
    }

    bool withinBudget() const {
        // The counts are held while the data is built, and a dictionary is sorted beside its entries.
        return bytes + counts.capacity() * sizeof(std::uint32_t) + largestObject_ * sizeof(ns::Dict::Entry) <=
               budget_;
    }

    bool add(std::size_t heapBytes) {
        if (!stack_.empty()) {
            Frame& top = stack_.back();
            if (counts[top.container] == std::numeric_limits<std::uint32_t>::max()) return refuse();
            ++counts[top.container];
            if (top.isObject) {
                heapBytes += top.pendingKeyBytes;
                top.keyBytes += top.pendingKeyBytes;
                top.pendingKeyBytes = 0;
            }
        }
        bytes += heapBytes;
        return withinBudget() || refuse();
    }

    bool open(bool isObject) {
        if (stack_.size() >= DatabaseJSON::kMaxDepth) {
            error = depthError();
            return false;
        }
        if (!add(0)) return false;  // the container is a member of its own container
        stack_.push_back(Frame{counts.size(), isObject});
        counts.push_back(0);
        return withinBudget() || refuse();
    }

    bool close() {
        const Frame frame = stack_.back();
        stack_.pop_back();
        const std::size_t n = counts[frame.container];
        if (n > 0)
            bytes += n * (frame.isObject ? sizeof(ns::Dict::Entry) : sizeof(ns::Value)) + kBlockOverhead;
        if (frame.isObject) {
            if (n >= kIndexedFrom) bytes += n * kIndexEntryBytes + frame.keyBytes + kBlockOverhead;
            largestObject_ = std::max(largestObject_, n);
        }
        return withinBudget() || refuse();
    }

    std::size_t budget_;
    std::size_t largestObject_ = 0;
    std::vector<Frame> stack_;
};

// Dictionary entries in ascending key order, a repeated key once with its last value.
Entries sortedEntries(Entries entries) {
    const auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
    // Stable, so that of repeated keys the last one read stays last.
    if (!std::is_sorted(entries.begin(), entries.end(), byKey))
        std::stable_sort(entries.begin(), entries.end(), byKey);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (kept > 0 && entries[kept - 1].first == entries[i].first) {
            entries[kept - 1].second = std::move(entries[i].second);
        } else if (kept != i) {
            entries[kept++] = std::move(entries[i]);
        } else {
            ++kept;
        }
    }
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(kept), entries.end());
    return entries;
}

// The second reading: builds the value with an explicit stack of open containers, each made at the size
// the first reading counted.
class Builder final : public nlohmann::json_sax<nlohmann::json> {
  public:
    explicit Builder(const std::vector<std::uint32_t>& counts) : counts_(counts) {}

    ns::Value result;
    std::optional<std::string> error;

    bool null() override { return add(ns::Value()); }
    bool boolean(bool v) override { return add(ns::Value(v)); }
    bool number_integer(number_integer_t v) override { return add(ns::Value(static_cast<long long>(v))); }
    bool number_unsigned(number_unsigned_t v) override { return add(ns::Value(v)); }
    bool number_float(number_float_t v, const string_t&) override {
        return add(ns::Value(static_cast<double>(v)));
    }
    // Copied rather than taken: a copy is exactly as long as the text, the parser's own buffer is not.
    bool string(string_t& v) override { return add(ns::Value(std::string(v))); }
    bool binary(binary_t&) override { return add(ns::Value()); }

    bool start_object(std::size_t) override { return open(true); }
    bool key(string_t& k) override {
        stack_.back().pendingKey = std::string(k);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(false); }
    bool end_array() override { return close(); }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override {
        if (!error) error = "malformed JSON at byte " + std::to_string(position);
        return false;
    }

  private:
    struct Frame {
        bool isObject;
        Entries entries;
        ns::Array elements;
        std::string pendingKey;
    };
    const std::vector<std::uint32_t>& counts_;
    std::size_t next_ = 0;  // the next container's place in counts_
    std::vector<Frame> stack_;

    bool open(bool isObject) {
        if (stack_.size() >= DatabaseJSON::kMaxDepth || next_ >= counts_.size()) {
            error = depthError();
            return false;
        }
        Frame frame{isObject, {}, {}, {}};
        if (isObject) {
            frame.entries.reserve(counts_[next_]);
        } else {
            frame.elements.reserve(counts_[next_]);
        }
        ++next_;
        stack_.push_back(std::move(frame));
        return true;
    }

    bool close() {
        Frame frame = std::move(stack_.back());
        stack_.pop_back();
        if (frame.isObject) return add(ns::Value(ns::Dict(sortedEntries(std::move(frame.entries)))));
        return add(ns::Value(std::move(frame.elements)));
    }

    bool add(ns::Value value) {
        if (stack_.empty()) {
            result = std::move(value);
            return true;
        }
        Frame& top = stack_.back();
        if (value.isNull()) {  // the database holds no nulls
            top.pendingKey.clear();
            return true;
        }
        if (top.isObject) {
            top.entries.emplace_back(std::move(top.pendingKey), std::move(value));
            top.pendingKey.clear();
        } else {
            top.elements.push_back(std::move(value));
        }
        return true;
    }
};

}  // namespace

std::size_t DatabaseJSON::dataBudget(std::size_t textBytes) {
    if (textBytes > std::numeric_limits<std::size_t>::max() / kMaxDataPerTextByte) {
        return std::numeric_limits<std::size_t>::max();
    }
    return std::max(kMinDataBudget, textBytes * kMaxDataPerTextByte);
}

std::string DatabaseJSON::megabytes(std::size_t bytes) {
    char text[48];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1 << 20));
    return text;
}

DatabaseJSON::Parsed DatabaseJSON::parse(std::string_view text) {
    try {
        Measure measure(dataBudget(text.size()));
        const bool measured = nlohmann::json::sax_parse(text.begin(), text.end(), &measure);
        if (measure.overBudget) {
            return {ns::Value(),
                    "its data would take more than " + megabytes(dataBudget(text.size())) +
                        " of memory, over " + std::to_string(kMaxDataPerTextByte) + " times the " +
                        megabytes(text.size()) + " of its text",
                    true};
        }
        if (!measured) return {ns::Value(), measure.error.value_or("malformed JSON")};

        Builder builder(measure.counts);
        if (!nlohmann::json::sax_parse(text.begin(), text.end(), &builder)) {
            return {ns::Value(), builder.error.value_or("malformed JSON")};
        }
        return {std::move(builder.result), std::nullopt};
    } catch (const std::bad_alloc&) {
        return {ns::Value(), std::string(kOutOfMemory), true};
    } catch (const std::exception& e) {  // the parser reports through the handlers; this is a safety net
        return {ns::Value(), std::string("malformed JSON: ") + e.what()};
    }
}

ns::Value DatabaseJSON::normalized(const ns::Value& value) {
    if (const ns::Dict* dict = value.asDict()) {
        Entries entries;
        entries.reserve(dict->size());
        for (const auto& [key, child] : *dict) {
            if (!child.isNull()) entries.emplace_back(key, normalized(child));
        }
        return ns::Value(ns::Dict(sortedEntries(std::move(entries))));
    }
    if (const ns::Array* array = value.asArray()) {
        ns::Array out;
        for (const auto& child : *array) {
            if (!child.isNull()) out.push_back(normalized(child));
        }
        return ns::Value(std::move(out));
    }
    return value;
}

}  // namespace wyvo
