#pragma once
// Where stored AR maps come from.
#include <functional>
#include <optional>
#include <string>

#include "ar/common/ARMap.hpp"
#include "platform/foundation/Error.hpp"

namespace wyvo {

class ARMapDataSource {
  public:
    // (the map or nothing, an error or nothing); kept beyond the call and called later.
    using Completion = std::function<void(std::optional<ARMap>, std::optional<ns::Error>)>;

    virtual ~ARMapDataSource() = default;
    virtual void loadMap(const std::string& id, Completion completion) const = 0;
    virtual bool saveMap(const ARMap& map) const = 0;
};

}  // namespace wyvo
