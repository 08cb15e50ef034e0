/*
 * Parses reply text with the shared JSON reader and moves the document to the heap, or returns
 * null on failure.
 */
#include "ar/data/Networkable.hpp"

#include "platform/foundation/JSON.hpp"

namespace wyvo {

std::unique_ptr<nlohmann::json> Networkable::parseJSON(std::string_view data) {
    auto json = ns::parseJSONAs<nlohmann::json>(data);
    if (!json) return nullptr;
    return std::make_unique<nlohmann::json>(std::move(*json));
}

}  // namespace wyvo
