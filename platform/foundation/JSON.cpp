#include "platform/foundation/JSON.hpp"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ns {

namespace {

// Ordered objects of this many members on find a repeated key through a hash index; smaller ones are
// searched in order.
constexpr std::size_t kIndexedFrom = 9;
// What the heap takes beyond the bytes asked for, per block (its header and rounding), about.
constexpr std::size_t kBlockOverhead = 16;
// Texts up to this length live inside the string itself.
constexpr std::size_t kInlineText = 15;
// An entry of the key index: its node with the key, position and cached hash, and its share of buckets.
constexpr std::size_t kIndexEntryBytes = 96;
// Nodes of std::map (plain documents' objects) hold their colour and three links before the member.
constexpr std::size_t kMapNodeLinks = 32;

thread_local std::size_t tFailPastBytes = 0;  // a stand-in for running out of memory, for tests

std::size_t heapTextBytes(std::size_t length) {
    return length > kInlineText ? length + 1 + kBlockOverhead : 0;
}

std::string megabytes(std::size_t bytes) {
    char text[48];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1 << 20));
    return text;
}

// Empties every container of a document from the leaves up. nlohmann's destructor moves the members of a
// container to a list of its own before it frees them, which allocates; emptied this way, every container
// it meets is empty, so freeing the document takes no memory (depth is bounded by the reader's limit).
template <class Json>
void releaseContainers(Json& json) noexcept {
    if (json.is_array()) {
        auto& array = json.template get_ref<typename Json::array_t&>();
        for (Json& child : array) releaseContainers(child);
        array.clear();
    } else if (json.is_object()) {
        auto& object = json.template get_ref<typename Json::object_t&>();
        for (auto& member : object) releaseContainers(member.second);
        object.clear();
    }
}

// Builds the document while the parser reads, with an explicit stack of the open containers: the depth is
// counted as each container opens, and every value goes straight to its place (the end of its array, or
// the member its key named), so nothing already read is looked at again.
//
// It counts the memory the document takes as it grows (every container, member slot, long text and key
// index, with the room a growing list keeps), and stops before a step would take it past the budget.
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

    DocumentBuilder(std::size_t maxDepth, std::size_t budget) : maxDepth_(maxDepth), budget_(budget) {}
    DocumentBuilder(const DocumentBuilder&) = delete;
    DocumentBuilder& operator=(const DocumentBuilder&) = delete;
    // Whatever is left of the document (all of it when the read failed) goes without taking memory, so
    // that running out of memory while reading unwinds to the reader's error.
    ~DocumentBuilder() override { releaseContainers(root); }

    Json root;
    std::string error;
    bool overBudget = false;

    bool null() override { return add(Json(nullptr)); }
    bool boolean(bool v) override { return add(Json(v)); }
    bool number_integer(number_integer_t v) override { return add(Json(v)); }
    bool number_unsigned(number_unsigned_t v) override { return add(Json(v)); }
    bool number_float(number_float_t v, const string_t&) override { return add(Json(v)); }
    // Copied rather than taken: a copy is exactly as long as the text, the parser's own buffer is not.
    bool string(string_t& v) override {
        return take(sizeof(string_t) + kBlockOverhead + heapTextBytes(v.size())) && add(Json(string_t(v)));
    }
    bool binary(binary_t& v) override {
        return take(sizeof(binary_t) + kBlockOverhead + v.size()) && add(Json::binary(std::move(v)));
    }

    bool start_object(std::size_t) override {
        return take(sizeof(typename Json::object_t) + kBlockOverhead) && open(Json::value_t::object);
    }
    bool key(string_t& k) override;
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override {
        return take(sizeof(typename Json::array_t) + kBlockOverhead) && open(Json::value_t::array);
    }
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
        std::size_t keyBytes = 0;        // what the index takes, given back when the object closes
    };

    // Counts `bytes` more toward the budget; false, and nothing counted, past it.
    bool take(std::size_t bytes) {
        if (bytes > budget_ - used_) {
            overBudget = true;
            return false;
        }
        used_ += bytes;
        if (tFailPastBytes != 0 && used_ > tFailPastBytes) throw std::bad_alloc();
        return true;
    }

    // Room for one more element in a list that holds `size` of `capacity`: what growing it takes (the new
    // block is made before the old one goes). False past the budget.
    template <class List>
    bool roomForOneMore(const List& list) {
        if (list.size() < list.capacity()) return true;
        const std::size_t grown = list.capacity() ? list.capacity() * 2 : 1;
        if (!take(grown * sizeof(typename List::value_type) + kBlockOverhead)) return false;
        return true;
    }
    template <class List>
    void grew(const List& list, std::size_t capacityBefore) {
        if (list.capacity() != capacityBefore && capacityBefore > 0) {
            used_ -= capacityBefore * sizeof(typename List::value_type) + kBlockOverhead;
        }
    }

    // Puts the value where it belongs and gives its place, or nothing past the budget. A place stays valid
    // while its container is the innermost open one: nothing is added to a container while a child of it
    // is open.
    Json* place(Json&& value) {
        if (stack_.empty()) {
            root = std::move(value);
            return &root;
        }
        Json& top = *stack_.back().container;
        if (top.is_array()) {
            auto& array = top.template get_ref<typename Json::array_t&>();
            if (!roomForOneMore(array)) return nullptr;
            const std::size_t capacity = array.capacity();
            array.push_back(std::move(value));
            grew(array, capacity);
            return &array.back();
        }
        Json* member = member_;
        member_ = nullptr;
        *member = std::move(value);
        return member;
    }

    bool add(Json&& value) { return place(std::move(value)) != nullptr; }

    bool open(typename Json::value_t kind) {
        if (stack_.size() >= maxDepth_) {
            error = "JSON nested deeper than " + std::to_string(maxDepth_) + " levels";
            return false;
        }
        Json* container = place(Json(kind));
        if (!container) return false;
        stack_.push_back(Frame{container, nullptr});
        return true;
    }

    bool close() {
        used_ -= stack_.back().keyBytes;  // the key index goes with its frame
        stack_.pop_back();
        return true;
    }

    std::size_t maxDepth_;
    std::size_t budget_;
    std::size_t used_ = 0;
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
        if (!take(heapTextBytes(k.size())) || !roomForOneMore(members)) return false;
        const std::size_t capacity = members.capacity();
        members.emplace_back(string_t(k), Json());
        grew(members, capacity);
        if (frame.keys) {
            const std::size_t entry = kIndexEntryBytes + heapTextBytes(k.size());
            if (!take(entry)) return false;
            frame.keyBytes += entry;
            frame.keys->emplace(members.back().first, members.size() - 1);
        } else if (members.size() >= kIndexedFrom) {
            std::size_t entries = 0;
            for (const auto& member : members)
                entries += kIndexEntryBytes + heapTextBytes(member.first.size());
            if (!take(entries)) return false;
            frame.keyBytes = entries;
            frame.keys = std::make_unique<KeyIndex>();
            frame.keys->reserve(members.size() * 2);
            for (std::size_t i = 0; i < members.size(); ++i) frame.keys->emplace(members[i].first, i);
        }
        member_ = &members.back().second;
    } else {
        if (object.find(k) == object.end() &&
            !take(kMapNodeLinks + sizeof(typename Json::object_t::value_type) + kBlockOverhead +
                  heapTextBytes(k.size()))) {
            return false;
        }
        member_ = &object[string_t(k)];
    }
    return true;
}

}  // namespace

std::size_t jsonDataBudget(std::size_t textBytes) {
    if (textBytes > std::numeric_limits<std::size_t>::max() / kJSONMaxDataPerTextByte) {
        return std::numeric_limits<std::size_t>::max();
    }
    return std::max(kJSONMinDataBudget, textBytes * kJSONMaxDataPerTextByte);
}

template <class Json>
std::optional<Json> parseJSONAs(std::string_view text, std::string* error, std::size_t maxDepth) {
    auto refuse = [&](auto&& why) -> std::optional<Json> {
        try {
            if (error) *error = why();
        } catch (const std::bad_alloc&) {  // no memory left even for the reason
            if (error) error->clear();
        }
        return std::nullopt;
    };
    try {
        DocumentBuilder<Json> builder(maxDepth, jsonDataBudget(text.size()));
        if (!Json::sax_parse(text.begin(), text.end(), &builder)) {
            if (builder.overBudget) {
                return refuse([&] {
                    return "JSON too large to read: its data would take more than " +
                           megabytes(jsonDataBudget(text.size())) + " of memory, over " +
                           std::to_string(kJSONMaxDataPerTextByte) + " times the " + megabytes(text.size()) +
                           " of its text";
                });
            }
            return refuse(
                [&] { return builder.error.empty() ? std::string("malformed JSON") : builder.error; });
        }
        return std::optional<Json>(std::move(builder.root));
    } catch (const nlohmann::detail::exception& e) {  // the parser reports through the builder; a safety net
        return refuse([&] { return std::string("malformed JSON: ") + e.what(); });
    } catch (const std::bad_alloc&) {
        // The partial document is gone by now, and took no memory to go.
        return refuse([] { return std::string(kJSONOutOfMemory); });
    }
}

template std::optional<nlohmann::json> parseJSONAs<nlohmann::json>(std::string_view, std::string*,
                                                                   std::size_t);
template std::optional<nlohmann::ordered_json> parseJSONAs<nlohmann::ordered_json>(std::string_view,
                                                                                   std::string*, std::size_t);

void releaseJSON(nlohmann::ordered_json& json) noexcept {
    releaseContainers(json);
}
void releaseJSON(nlohmann::json& json) noexcept {
    releaseContainers(json);
}

JSONMemoryFaultForTesting::JSONMemoryFaultForTesting(std::size_t failPastBytes) : before_(tFailPastBytes) {
    tFailPastBytes = failPastBytes;
}
JSONMemoryFaultForTesting::~JSONMemoryFaultForTesting() {
    tFailPastBytes = before_;
}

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
