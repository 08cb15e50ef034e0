/*
 * Parses JSON text and reports the outcome through the handler exactly once. Text that does not
 * parse, or that parses to a non-object, gives an error text and an empty dictionary.
 */
#include "corekit/WyvoCoreUtils.hpp"

#include <nlohmann/json.hpp>

#include "platform/foundation/JSON.hpp"

namespace wyvo {

void WyvoCoreUtils::parseJSONWithData(
    const std::string& data, const std::function<void(const std::string& error, const ns::Dict& dictionary)>& completionHandler) {
    // Without a handler there is nowhere to report, so the text is not parsed at all.
    if (!completionHandler) return;
    std::string error;
    auto parsed = ns::parseJSON(data, &error);
    if (!parsed) {
        completionHandler("Invalid JSON: " + error, ns::Dict());
        return;
    }
    const nlohmann::ordered_json& json = *parsed;
    if (!json.is_object()) {
        completionHandler("Invalid JSON: the document is not an object", ns::Dict());
        return;
    }
    // An empty error text is the success signal.
    completionHandler(std::string(), ns::Dict::fromJSON(json));
}

}  // namespace wyvo
