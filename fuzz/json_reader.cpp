// Fuzz target: the JSON readers shared by the SDK: the bounded document reader (checked against nlohmann's
// own parser) with its conversion to dynamic values, the database's reader with snapshots walked through
// their children, and the data service's dictionary reader. Both readers share one depth limit, so they
// must accept and refuse the same texts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "corekit/WyvoCoreUtils.hpp"
#include "platform/foundation/JSON.hpp"
#include "platform/foundation/Value.hpp"
#include "services/realtime-db/DataSnapshot.hpp"
#include "services/realtime-db/DatabaseJSON.hpp"

namespace {

// Every node once, breadth first, without recursion.
std::size_t walk(const wyvo::DataSnapshot& root) {
    std::size_t nodes = 0;
    std::vector<wyvo::DataSnapshot> pending{root};
    while (!pending.empty()) {
        const wyvo::DataSnapshot node = std::move(pending.back());
        pending.pop_back();
        ++nodes;
        for (wyvo::DataSnapshot child : node.children()) pending.push_back(std::move(child));
    }
    return nodes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    std::string error;
    const auto document = ns::parseJSON(text, &error);
    if (document) {
        if (ns::jsonDepth(*document) > ns::kJSONMaxDepth) __builtin_trap();
        // The streaming reader builds what nlohmann's own parser builds, in either key order.
        if (*document != nlohmann::ordered_json::parse(text)) __builtin_trap();
        const auto plain = ns::parseJSONAs<nlohmann::json>(text);
        if (!plain || *plain != nlohmann::json::parse(text)) __builtin_trap();
        const ns::Value value = ns::Value::fromJSON(*document);  // never throws within the limit
        (void)value.toJSON().dump();
        (void)ns::Dict::fromJSON(*document);
    } else if (error.empty()) {
        __builtin_trap();  // a refusal always says why
    }

    const auto parsed = wyvo::DatabaseJSON::parse(text);
    // The readers disagree only where the database reader refuses data too large for its memory bound.
    if (parsed.error.has_value() == document.has_value() && !parsed.tooLarge) __builtin_trap();
    if (!parsed.error) (void)walk(wyvo::DataSnapshot("", parsed.value));

    wyvo::WyvoCoreUtils::parseJSONWithData(std::string(text), [](const std::string&, const ns::Dict&) {});
    return 0;
}
