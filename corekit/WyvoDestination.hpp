#pragma once
// A place a user can be guided to: a shop, an office, a toilet.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>


#include "corekit/WyvoSearchable.hpp"
#include "corekit/WyvoUri.hpp"
#include "corekit/WyvoWaypoint.hpp"
#include "platform/foundation/Value.hpp"

namespace wyvo {

class WyvoDestination : public WyvoSearchable {
public:
    std::int64_t id = 0;
    std::optional<std::string> name;
    std::optional<std::string> description;
    std::optional<std::string> category;
    std::vector<std::string> keywords;
    std::int64_t displayMode = 0;                    // 1: name in the unit, 2: logo ("svg-logo"), else nothing
    std::vector<std::shared_ptr<WyvoWaypoint>> waypoints;  // the first is the route target
    std::vector<WyvoLocation> locations;             // the waypoints grouped by map
    WyvoUriCollection uris;
    ns::Dict extensors;  // free data of the venue owner

    WyvoProperties searchableProperties() const override {
        return {{"id", WyvoPropertyValue::other()},
                {"name", WyvoPropertyValue::ofOptionalText(name)},
                {"destinationDescription", WyvoPropertyValue::ofOptionalText(description)},
                {"category", WyvoPropertyValue::ofOptionalText(category)},
                {"keywords", WyvoPropertyValue::ofTexts(keywords)},
                {"displayMode", WyvoPropertyValue::other()}};
    }
};

using WyvoDestinationPtr = std::shared_ptr<WyvoDestination>;

}  // namespace wyvo
