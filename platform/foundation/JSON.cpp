#include "platform/foundation/JSON.hpp"

#include <memory>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ns {

namespace {

// Ordered objects of this many members on find a repeated key through a hash index; smaller ones are
// searched in order.
constexpr std::size_t kIndexedFrom = 9;

// Builds the document while the parser reads, with an explicit stack of the open containers: the depth is
// counted as each container opens, and every value goes straight to its place (the end of its array, or
// the member its key named), so nothing already read is looked at again.
template <class Json>
class DocumentBuilder final : public nlohmann::json_sax<Json> {
    using Base = nlohmann::json_sax<Json>;
    static constexpr bool kOrdered = std::is_same_v<Json, nlohmann::ordered_json>;

  public:
    using typename Base::binary_t;
    using typename Base::number_float_t;
    using typename Base::number_integer_t;
    using typename Base::number_unsigned_t;
    using typename Base::string_t;

    explicit DocumentBuilder(std::size_t maxDepth) : maxDepth_(maxDepth) {}

    Json root;
    std::string error;

    bool null() override { return add(Json(nullptr)); }
    bool boolean(bool v) override { return add(Json(v)); }
    bool number_integer(number_integer_t v) override { return add(Json(v)); }
    bool number_unsigned(number_unsigned_t v) override { return add(Json(v)); }
    bool number_float(number_float_t v, const string_t&) override { return add(Json(v)); }
    bool string(string_t& v) override { return add(Json(std::move(v))); }
    bool binary(binary_t& v) override { return add(Json::binary(std::move(v))); }

    bool start_object(std::size_t) override { return open(Json::value_t::object); }
    bool key(string_t& k) override;
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Json::value_t::array); }
    bool end_array() override { return close(); }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        if (error.empty()) error = std::string("malformed JSON: ") + e.what();
        return false;
    }

  private:
    using KeyIndex = std::unordered_map<std::string, std::size_t>;
    struct Frame {
        Json* container;
        std::unique_ptr<KeyIndex> keys;  // ordered objects from kIndexedFrom members on: key → position
    };

    // Puts the value where it belongs and gives its place. A place stays valid while its container is
    // the innermost open one: nothing is added to a container while a child of it is open.
    Json* place(Json&& value) {
        if (stack_.empty()) {
            root = std::move(value);
            return &root;
        }
        Json& top = *stack_.back().container;
        if (top.is_array()) {
            auto& array = top.template get_ref<typename Json::array_t&>();
            array.push_back(std::move(value));
            return &array.back();
        }
        Json* member = member_;
        member_ = nullptr;
        *member = std::move(value);
        return member;
    }

    bool add(Json&& value) {
        place(std::move(value));
        return true;
    }

    bool open(typename Json::value_t kind) {
        if (stack_.size() >= maxDepth_) {
            error = "JSON nested deeper than " + std::to_string(maxDepth_) + " levels";
            return false;
        }
        Json* container = place(Json(kind));
        stack_.push_back(Frame{container, nullptr});
        return true;
    }

    bool close() {
        stack_.pop_back();
        return true;
    }

    std::size_t maxDepth_;
    std::vector<Frame> stack_;
    Json* member_ = nullptr;  // where the value of the key just read goes
};

template <class Json>
bool DocumentBuilder<Json>::key(string_t& k) {
    Frame& frame = stack_.back();
    auto& object = frame.container->template get_ref<typename Json::object_t&>();
    if constexpr (kOrdered) {
        // The members as a list, in the order they were first read.
        typename Json::object_t::Container& members = object;
        std::size_t found = members.size();
        if (frame.keys) {
            if (const auto it = frame.keys->find(k); it != frame.keys->end()) found = it->second;
        } else {
            for (std::size_t i = 0; i < members.size(); ++i) {
                if (members[i].first == k) {
                    found = i;
                    break;
                }
            }
        }
        if (found < members.size()) {  // a repeated key: its value is replaced where it stands
            member_ = &members[found].second;
            return true;
        }
        members.emplace_back(std::move(k), Json());
        if (frame.keys) {
            frame.keys->emplace(members.back().first, members.size() - 1);
        } else if (members.size() >= kIndexedFrom) {
            frame.keys = std::make_unique<KeyIndex>();
            frame.keys->reserve(members.size() * 2);
            for (std::size_t i = 0; i < members.size(); ++i) frame.keys->emplace(members[i].first, i);
        }
        member_ = &members.back().second;
    } else {
        member_ = &object[std::move(k)];
    }
    return true;
}

}  // namespace

template <class Json>
std::optional<Json> parseJSONAs(std::string_view text, std::string* error, std::size_t maxDepth) {
    auto refuse = [&](std::string why) -> std::optional<Json> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    try {
        DocumentBuilder<Json> builder(maxDepth);
        if (!Json::sax_parse(text.begin(), text.end(), &builder)) {
            return refuse(builder.error.empty() ? std::string("malformed JSON") : std::move(builder.error));
        }
        return std::optional<Json>(std::move(builder.root));
    } catch (const nlohmann::detail::exception& e) {  // the parser reports through the builder; a safety net
        return refuse(std::string("malformed JSON: ") + e.what());
    } catch (const std::bad_alloc&) {
        return refuse("JSON document too large for the memory available");
    }
}

template std::optional<nlohmann::json> parseJSONAs<nlohmann::json>(std::string_view, std::string*,
                                                                   std::size_t);
template std::optional<nlohmann::ordered_json> parseJSONAs<nlohmann::ordered_json>(std::string_view,
                                                                                   std::string*, std::size_t);

std::size_t jsonDepth(const nlohmann::ordered_json& json) {
    std::size_t deepest = 0;
    std::vector<std::pair<const nlohmann::ordered_json*, std::size_t>> stack{{&json, 0}};
    while (!stack.empty()) {
        auto [node, depth] = stack.back();
        stack.pop_back();
        if (!node->is_structured()) continue;
        deepest = std::max(deepest, depth + 1);
        for (const auto& child : *node) stack.emplace_back(&child, depth + 1);
    }
    return deepest;
}

}  // namespace ns
