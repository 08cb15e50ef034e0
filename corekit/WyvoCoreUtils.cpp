#include "corekit/WyvoCoreUtils.hpp"

#include <nlohmann/json.hpp>

namespace wyvo {

void WyvoCoreUtils::parseJSONWithData(
    const std::string& data, const std::function<void(const std::string& error, const ns::Dict& dictionary)>& completionHandler) {
    if (!completionHandler) return;
    nlohmann::ordered_json json;
    try {
        json = nlohmann::ordered_json::parse(data);
    } catch (const nlohmann::json::exception& e) {
        completionHandler(std::string("Invalid JSON: ") + e.what(), ns::Dict());
        return;
    }
    if (!json.is_object()) {
        completionHandler("Invalid JSON: the document is not an object", ns::Dict());
        return;
    }
    completionHandler(std::string(), ns::Dict::fromJSON(json));
}

}  // namespace wyvo
