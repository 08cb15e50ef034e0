#include "services/realtime-db/DatabaseJSON.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

namespace wyvo {

namespace {

using Entries = std::vector<std::pair<std::string, ns::Value>>;

ns::Dict sortedDict(Entries entries) {
    // Stable, so that of repeated keys the last one is set last and wins.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    ns::Dict dict;
    dict.reserve(entries.size());
    for (auto& [key, value] : entries) dict.set(std::move(key), std::move(value));
    return dict;
}

// Builds the value while the parser reads; iterative, with an explicit stack of open containers.
class Builder final : public nlohmann::json_sax<nlohmann::json> {
  public:
    ns::Value result;
    std::optional<std::string> error;

    bool null() override { return add(ns::Value()); }
    bool boolean(bool v) override { return add(ns::Value(v)); }
    bool number_integer(number_integer_t v) override { return add(ns::Value(static_cast<long long>(v))); }
    bool number_unsigned(number_unsigned_t v) override { return add(ns::Value(v)); }
    bool number_float(number_float_t v, const string_t&) override {
        return add(ns::Value(static_cast<double>(v)));
    }
    bool string(string_t& v) override { return add(ns::Value(std::move(v))); }
    bool binary(binary_t&) override { return add(ns::Value()); }

    bool start_object(std::size_t) override { return open(true); }
    bool key(string_t& k) override {
        stack_.back().pendingKey = std::move(k);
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
    std::vector<Frame> stack_;

    bool open(bool isObject) {
        if (stack_.size() >= DatabaseJSON::kMaxDepth) {
            error = "JSON nested deeper than " + std::to_string(DatabaseJSON::kMaxDepth) + " levels";
            return false;
        }
        stack_.push_back(Frame{isObject, {}, {}, {}});
        return true;
    }

    bool close() {
        Frame frame = std::move(stack_.back());
        stack_.pop_back();
        if (frame.isObject) return add(ns::Value(sortedDict(std::move(frame.entries))));
        return add(ns::Value(std::move(frame.elements)));
    }

    bool add(ns::Value value) {
        if (stack_.empty()) {
            result = std::move(value);
            return true;
        }
        if (value.isNull()) return true;  // the database holds no nulls
        Frame& top = stack_.back();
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

DatabaseJSON::Parsed DatabaseJSON::parse(std::string_view text) {
    Builder builder;
    bool ok = false;
    try {
        ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const std::bad_alloc&) {
        return {ns::Value(), std::string(kOutOfMemory)};
    } catch (const std::exception& e) {  // the parser reports through the handler; this is a safety net
        if (!builder.error) builder.error = std::string("malformed JSON: ") + e.what();
        ok = false;
    }
    if (!ok) {
        if (!builder.error) builder.error = "malformed JSON";
        return {ns::Value(), builder.error};
    }
    return {std::move(builder.result), std::nullopt};
}

ns::Value DatabaseJSON::normalized(const ns::Value& value) {
    if (const ns::Dict* dict = value.asDict()) {
        Entries entries;
        for (const auto& [key, child] : *dict) {
            if (!child.isNull()) entries.emplace_back(key, normalized(child));
        }
        return ns::Value(sortedDict(std::move(entries)));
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
