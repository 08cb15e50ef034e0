#pragma once
// The repository every AR-map load goes through; it forwards to its data source unchanged.
#include <memory>

#include "ar/data/ARMapDataSource.hpp"

namespace wyvo {

class ARMapRepository {
  public:
    explicit ARMapRepository(std::shared_ptr<const ARMapDataSource> mapDataSource)
        : mapDataSource(std::move(mapDataSource)) {}

    void loadMap(const std::string& id, ARMapDataSource::Completion completion) const {
        mapDataSource->loadMap(id, std::move(completion));
    }
    bool saveMap(const ARMap& map) const { return mapDataSource->saveMap(map); }

    std::shared_ptr<const ARMapDataSource> mapDataSource;
};

}  // namespace wyvo
