// Fuzz target: a realtime-database JSON document holding stored AR-map records, read into database values
// and then into AR maps, as a load does: a record on its own, and the "maps" node's children matched
// against a map id.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ar/data/ARMapFirebaseDataSource.hpp"
#include "platform/foundation/Log.hpp"
#include "services/realtime-db/DataSnapshot.hpp"
#include "services/realtime-db/DatabaseBackend.hpp"
#include "services/realtime-db/DatabaseJSON.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ns::LogCapture quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = wyvo::DatabaseJSON::parse(text);
    // A node read alone is the node the whole document holds at its path.
    for (const auto& path :
         {std::vector<std::string>{"maps"}, std::vector<std::string>{"maps", "1_2_3", "anchors", "0"}}) {
        const auto node = wyvo::DatabaseJSON::parse(text, path);
        if (!parsed.error && (node.error || !(node.value == wyvo::valueAtPath(parsed.value, path))))
            __builtin_trap();
    }
    const ns::Dict* root = parsed.value.asDict();
    if (!root) return 0;

    if (auto map = wyvo::ARMapFirebaseDataSource::convertDictToARMap(*root)) {
        for (const auto& anchor : map->anchors) (void)anchor.originTransform.matrix.size();
    }
    const wyvo::DataSnapshot maps("maps", root->get("maps"));
    for (const wyvo::DataSnapshot& child : maps.children()) {
        if (!wyvo::ARMapFirebaseDataSource::keyMatches(child.key(), "1_2_3")) continue;
        if (const ns::Dict* record = child.value().asDict())
            (void)wyvo::ARMapFirebaseDataSource::convertDictToARMap(*record);
        break;
    }
    return 0;
}
