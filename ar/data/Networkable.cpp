#include "ar/data/Networkable.hpp"

namespace wyvo {

namespace {

constexpr int kMaxDepth = 512;

struct TooDeep {};

}  // namespace

std::unique_ptr<nlohmann::json> Networkable::parseJSON(std::string_view data) {
    try {
        auto json = std::make_unique<nlohmann::json>(nlohmann::json::parse(
            data.begin(), data.end(), [](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
                if (depth > kMaxDepth && (event == nlohmann::json::parse_event_t::object_start ||
                                          event == nlohmann::json::parse_event_t::array_start)) {
                    throw TooDeep{};
                }
                return true;
            }));
        return json;
    } catch (const TooDeep&) {
        return nullptr;
    } catch (const std::exception&) {
        return nullptr;
    }
}

}  // namespace wyvo
