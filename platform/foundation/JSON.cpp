#include "platform/foundation/JSON.hpp"

#include <utility>
#include <vector>

namespace ns {

namespace {

struct TooDeep {};

}  // namespace

std::optional<nlohmann::ordered_json> parseJSON(std::string_view text, std::string* error,
                                                std::size_t maxDepth) {
    using Json = nlohmann::ordered_json;
    auto refuse = [&](std::string why) -> std::optional<Json> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    try {
        // The callback sees the depth of the container being opened; refusing it stops the parse at once.
        Json doc = Json::parse(text.begin(), text.end(), [maxDepth](int depth, Json::parse_event_t event, Json&) {
            if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
                static_cast<std::size_t>(depth) >= maxDepth) {
                throw TooDeep{};
            }
            return true;
        });
        return doc;
    } catch (const TooDeep&) {
        return refuse("JSON nested deeper than " + std::to_string(maxDepth) + " levels");
    } catch (const nlohmann::json::exception& e) {
        return refuse(std::string("malformed JSON: ") + e.what());
    } catch (const std::bad_alloc&) {
        return refuse("JSON document too large for the memory available");
    }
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
