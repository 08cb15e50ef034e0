#pragma once
// A data source for an in-house back end that does not exist yet: it loads nothing (the completion is
// never called) and stores nothing.
#include "ar/data/ARMapDataSource.hpp"

namespace wyvo {

class ARMapInHouseDataSource final : public ARMapDataSource {
  public:
    void loadMap(const std::string&, Completion) const override {}
    bool saveMap(const ARMap&) const override { return true; }
};

}  // namespace wyvo
