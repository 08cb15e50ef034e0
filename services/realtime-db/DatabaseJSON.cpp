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

// Builds the value in one reading, counting the memory it takes as it grows and stopping before a step
// would take it past the budget. The members of the open containers wait one after another in two lists
// of their own (elements, and dictionary entries); when a container closes its members are moved into a
// list made at their exact number, and the waiting lists keep their room for the next container. The
// outermost container takes its waiting list over instead, with the room it grew to (at most twice its
// members), so that a long flat list is not held twice.
//
// With a path, only the node at the path is built: the rest of the text is read for its syntax and depth
// and left behind, as valueAtPath would leave it (members by key, list elements by their index once nulls
// are dropped, of a repeated key the last one that is not null).
class Builder final : public nlohmann::json_sax<nlohmann::json> {
  public:
    Builder(std::size_t budget, const std::vector<std::string>& path) : budget_(budget), path_(path) {}

    ns::Value result;
    std::optional<std::string> error;
    bool overBudget = false;

    bool null() override { return scalar(ns::Value()); }
    bool boolean(bool v) override { return scalar(ns::Value(v)); }
    bool number_integer(number_integer_t v) override { return scalar(ns::Value(static_cast<long long>(v))); }
    bool number_unsigned(number_unsigned_t v) override { return scalar(ns::Value(v)); }
    bool number_float(number_float_t v, const string_t&) override {
        return scalar(ns::Value(static_cast<double>(v)));
    }
    // Copied rather than taken: a copy is exactly as long as the text, the parser's own buffer is not.
    bool string(string_t& v) override {
        if (!wanted(false) || onTheWay()) return true;
        return take(textBytes(v.size())) && add(ns::Value(std::string(v)));
    }
    bool binary(binary_t&) override { return scalar(ns::Value()); }

    bool start_object(std::size_t) override { return open(true); }
    bool key(string_t& k) override {
        if (skipFrom_ != 0) return true;
        if (!stack_.empty()) {
            Frame& top = stack_.back();
            if (!take(textBytes(k.size()))) return false;
            top.pendingKey = std::string(k);
            return true;
        }
        ancestors_.back().keyMatches = k == path_[ancestors_.size() - 1];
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
        std::size_t start;  // where its members begin in the waiting list
        std::string pendingKey;
        std::size_t keyBytes = 0;  // of its kept keys
    };
    // A container on the way to the node at the path.
    struct Ancestor {
        bool isObject;
        bool keyMatches = false;   // the member being read is the next step of the path
        std::size_t elements = 0;  // list elements read that are not null
    };

    bool refuse() {
        overBudget = true;
        return false;
    }
    bool take(std::size_t bytes) {
        if (bytes > budget_ - used_) return refuse();
        used_ += bytes;
        return true;
    }
    // Room for one more member in a waiting list: the larger block is made before the old one goes.
    template <class List>
    bool roomForOneMore(const List& list) {
        if (list.size() < list.capacity()) return true;
        const std::size_t grown = list.capacity() ? list.capacity() * 2 : 1;
        return take(grown * sizeof(typename List::value_type) + kBlockOverhead);
    }
    template <class List>
    void grew(const List& list, std::size_t capacityBefore) {
        if (list.capacity() != capacityBefore && capacityBefore > 0) {
            used_ -= capacityBefore * sizeof(typename List::value_type) + kBlockOverhead;
        }
    }

    // Whether the value that starts here is built: inside the node being built, or the node at the path
    // itself. A value on the way to it that is not null makes an earlier one of the same key count no more.
    bool wanted(bool isNull) {
        if (skipFrom_ != 0) return false;
        if (!stack_.empty()) return true;
        if (!ancestors_.empty()) {
            Ancestor& top = ancestors_.back();
            if (top.isObject) {
                if (!top.keyMatches) return false;
            } else {
                if (isNull) return false;
                if (path_[ancestors_.size() - 1] != std::to_string(top.elements++)) return false;
            }
        }
        if (!isNull) result = ns::Value();
        return true;
    }

    // A wanted value above the node at the path: a container is walked into, a scalar ends the path.
    bool onTheWay() const { return stack_.empty() && ancestors_.size() < path_.size(); }

    bool scalar(ns::Value value) {
        if (!wanted(value.isNull()) || onTheWay()) return true;
        if (value.isNull() && stack_.empty()) return true;  // dropped: an earlier value of its key stays
        return add(std::move(value));
    }

    bool open(bool isObject) {
        if (depth_ >= DatabaseJSON::kMaxDepth) {
            error = depthError();
            return false;
        }
        ++depth_;
        if (!wanted(false)) {
            if (skipFrom_ == 0) skipFrom_ = depth_;
            return true;
        }
        if (onTheWay()) {
            ancestors_.push_back(Ancestor{isObject});
            return true;
        }
        stack_.push_back(Frame{isObject, isObject ? entries_.size() : elements_.size(), {}});
        return true;
    }

    bool close() {
        const std::size_t depth = depth_--;
        if (skipFrom_ != 0) {
            if (skipFrom_ == depth) skipFrom_ = 0;
            return true;
        }
        if (stack_.empty()) {
            ancestors_.pop_back();
            return true;
        }
        Frame frame = std::move(stack_.back());
        stack_.pop_back();
        if (frame.isObject) {
            const std::size_t n = entries_.size() - frame.start;
            // The outermost waiting members are taken over as they stand, room and all; others are moved
            // to a list of their exact size.
            const bool takenOver = stack_.empty();
            const std::size_t list = n > 0 && !takenOver ? n * sizeof(ns::Dict::Entry) + kBlockOverhead : 0;
            // The list, the room a stable sort may take beside it, and the key index of a large one.
            const std::size_t sorting = n > 1 ? n * sizeof(ns::Dict::Entry) : 0;
            const std::size_t index =
                n >= kIndexedFrom ? n * kIndexEntryBytes + frame.keyBytes + kBlockOverhead : 0;
            if (!take(list + sorting + index)) return false;
            Entries members;
            if (takenOver) {
                members = std::exchange(entries_, Entries());
            } else {
                const auto first = entries_.begin() + static_cast<std::ptrdiff_t>(frame.start);
                members.assign(std::make_move_iterator(first), std::make_move_iterator(entries_.end()));
                entries_.erase(first, entries_.end());
            }
            ns::Value dict(ns::Dict(sortedEntries(std::move(members))));
            used_ -= sorting;
            return add(std::move(dict));
        }
        const std::size_t n = elements_.size() - frame.start;
        ns::Array members;
        if (stack_.empty()) {
            members = std::exchange(elements_, ns::Array());
        } else {
            if (!take(n * sizeof(ns::Value) + kBlockOverhead)) return false;
            const auto first = elements_.begin() + static_cast<std::ptrdiff_t>(frame.start);
            members.assign(std::make_move_iterator(first), std::make_move_iterator(elements_.end()));
            elements_.erase(first, elements_.end());
        }
        return add(ns::Value(std::move(members)));
    }

    bool add(ns::Value value) {
        if (stack_.empty()) {
            result = std::move(value);
            return true;
        }
        Frame& top = stack_.back();
        if (value.isNull()) {  // the database holds no nulls: a null member goes with its key
            used_ -= textBytes(top.pendingKey.size());
            top.pendingKey.clear();
            return true;
        }
        if (top.isObject) {
            if (!roomForOneMore(entries_)) return false;
            const std::size_t capacity = entries_.capacity();
            top.keyBytes += textBytes(top.pendingKey.size());
            entries_.emplace_back(std::move(top.pendingKey), std::move(value));
            grew(entries_, capacity);
            top.pendingKey.clear();
        } else {
            if (!roomForOneMore(elements_)) return false;
            const std::size_t capacity = elements_.capacity();
            elements_.push_back(std::move(value));
            grew(elements_, capacity);
        }
        return true;
    }

    std::size_t budget_;
    std::size_t used_ = sizeof(ns::Value);  // the root value
    const std::vector<std::string>& path_;
    std::size_t depth_ = 0;     // containers open, built or not
    std::size_t skipFrom_ = 0;  // the depth of a container left behind, or 0
    std::vector<Ancestor> ancestors_;
    std::vector<Frame> stack_;  // the containers being built
    ns::Array elements_;        // the elements of the open lists, one after another
    Entries entries_;           // the members of the open dictionaries, one after another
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

DatabaseJSON::Parsed DatabaseJSON::parse(std::string_view text, const std::vector<std::string>& path) {
    try {
        Builder builder(dataBudget(text.size()), path);
        if (!nlohmann::json::sax_parse(text.begin(), text.end(), &builder)) {
            if (builder.overBudget) {
                return {ns::Value(),
                        "its data would take more than " + megabytes(dataBudget(text.size())) +
                            " of memory, over " + std::to_string(kMaxDataPerTextByte) + " times the " +
                            megabytes(text.size()) + " of its text",
                        true};
            }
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
