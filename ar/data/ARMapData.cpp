/*
 * Wires the store to the database-backed source and forwards map loads and configuration to it.
 */
#include "ar/data/ARMapData.hpp"

#include "ar/data/ARMapFirebaseDataSource.hpp"

namespace wyvo {

// Building the source looks up the configured database app, so configure must already have run.
ARMapData::ARMapData() : mapRepository(std::make_shared<ARMapFirebaseDataSource>()) {}

void ARMapData::getMap(const std::string& id, ARMapDataSource::Completion completion) const {
    mapRepository.loadMap(id, std::move(completion));
}

void ARMapData::configure(const std::optional<ns::Dict>& options) {
    ARMapFirebaseDataSource::configure(options);
}

}  // namespace wyvo
